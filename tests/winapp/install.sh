# run.exe updating itself, and a file another program holds (sourced by
# winapp.sh, which defines the driver's helpers).

# --- the launcher updating itself, and files held by other programs -------

# run.exe of a release: the same program with bytes after it (the loader
# ignores them), so that it differs from the one the client runs.
new_run_exe() { cat "$win/run.exe"; echo "run.exe of $1"; }
wait_for_new_run_exe() {  # the bytes it must get
  for _ in $(seq 400); do
    cmp -s "$client/run.exe" "$1" && [ ! -e "$client/run.exe.next" ] && return 0
    sleep 0.05
  done
  fail "the new run.exe did not take its name (next: $(ls "$client" | grep -c next))"
}
# The new launcher closes on its own after starting the client; a start
# while its window is still up would end at once as a second copy.
wait_for_launchers_end() {
  # One name a call: pgrep takes no pattern longer than a process name.
  for _ in $(seq 400); do pgrep -x run.exe >/dev/null || pgrep -x run.exe.next >/dev/null || return 0; sleep 0.05; done
  fail "a launcher is still running"
}
expect_run_exe_starts_the_client() {
  wait_for_launchers_end
  rm -f "$client/launched.txt"
  start_run
  expect_launched_with_ticket
  wait_run
}
# After a start of run.exe: the client was started, run.exe is 102's under
# its own name, the client is 102, and the next start starts it again.
expect_new_run_exe_took_over() {
  expect_launched_with_ticket
  wait_run
  wait_for_new_run_exe "$work/v102/run.exe"
  expect_same_files "$work/v102"
  expect_run_exe_starts_the_client
}

case_self_update() {
  for with_client in no yes; do
    stop_started
    pids=()
    rm -rf "$work/client" "$work/tree" "$work/v101" "$work/v102"
    make_client 0 81 1001 101
    make_version_files 101
    make_version_files 102
    new_run_exe 102 >"$work/v102/run.exe"
    [ "$with_client" = yes ] && { cat "$win/Tolmark.exe"; echo "client of 102"; } >"$work/v102/Tolmark.exe"
    make_tree 101 102
    start_nginx "$tree"
    start_versiond "100, 101, 102"
    start_run
    expect_new_run_exe_took_over
  done
  wait_for_launchers_end
}

# What a kill leaves on the way: the new run.exe waiting beside the old one,
# before the version file went in (the rerun patches and hands over) and
# after it (the old run.exe hands over at once).
case_self_update_interrupted() {
  make_version_files 101
  make_version_files 102
  new_run_exe 102 >"$work/v102/run.exe"
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  for version_file_in in no yes; do
    rm -rf "$work/client"
    if [ "$version_file_in" = yes ]; then
      make_client 0 81 1001 102
      cp -r "$work/v102/." "$client/"
      cp "$win/run.exe" "$client/run.exe"
    else
      make_client 0 81 1001 101
      cp -r "$work/v101/." "$client/"
    fi
    cp "$work/v102/run.exe" "$client/run.exe.next"
    start_run
    expect_new_run_exe_took_over
  done
  # And a real kill, the moment the new run.exe appears beside the old one:
  # whatever it cut, the next start ends with the new run.exe and the client.
  wait_for_launchers_end
  rm -rf "$work/client"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  start_run
  for _ in $(seq 600); do [ -e "$client/run.exe.next" ] && break; sleep 0.01; done
  [ -e "$client/run.exe.next" ] || fail "the new run.exe never waited beside the old one"
  kill -KILL "$run_pid"
  set +e; wait "$run_pid"; set -e
  wait_for_launchers_end
  [ -e "$client/run.exe" ] || fail "the kill left no run.exe"
  expect_run_exe_starts_the_client
  wait_for_new_run_exe "$work/v102/run.exe"
  expect_same_files "$work/v102"
  wait_for_launchers_end  # the next case's run.exe would end at once beside a window of this one's
}

case_held_file() {
  make_client 0 81 1001 101
  make_version_files 101
  cp -r "$work/v101/." "$client/"
  make_version_files 102
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  (cd "$client" && exec wine "$win/tolmark-hold.exe" 'data\a.dat' 120 >"$work/hold.out" 2>&1 </dev/null) &
  local holder=$!
  pids+=("$holder")
  for _ in $(seq 200); do grep -q held "$work/hold.out" 2>/dev/null && break; sleep 0.05; done
  grep -q held "$work/hold.out" || fail "the holder did not start: $(cat "$work/hold.out")"
  start_run
  expect_box "Tolmark(Brelinvar) Launcher Patch" "$(run_text 58)"
  wait_run
  expect_not_launched
  expect_same_files "$work/v101"
  [ ! -e "$client/Online/b.dat" ] || fail "a file went in before the held one"
  kill "$holder"
  set +e; wait "$holder"; set -e
  : >"$work/nginx/access.log"
  start_run
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v102"
  # The archives the first run fetched were kept: none is fetched again.
  if grep -q '^GET /files/.*\.zip ' "$work/nginx/access.log"; then fail "the rerun fetched archives again"; fi
}
