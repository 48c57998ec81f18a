# The installation's guards (sourced by e2e.sh, which defines the helpers).
#   install-flush-order      every installed file is on the disk before it is renamed
#                            in, and all of them before the version file (strace)
#   install-self-update      a release that changes the launcher's own file: the new
#                            launcher is started in its place and starts the client
#   install-pending-launcher what a kill after the version file but before the new
#                            launcher took over leaves: the old launcher hands over
#   install-running-program  (Wine) a client program left running is renamed aside,
#                            its new file moved in, and the next start removes it

# The launcher as a file of the client, the way run.exe lives there.
client_launcher_name() { if [ -n "${E2E_WINE_LAUNCHER:-}" ]; then echo tolmark-launch.exe; else echo tolmark-launch; fi; }
client_launcher_from() { if [ -n "${E2E_WINE_LAUNCHER:-}" ]; then echo "$E2E_WINE_LAUNCHER"; else echo "$bin/tolmark-launch"; fi; }
run_client_launcher() {  # args...
  local name
  name=$(client_launcher_name)
  set +e
  if [ -n "${E2E_WINE_LAUNCHER:-}" ]; then
    (cd "$client" && wine "./$name" --version-port "$version_port" "$@" >"$work/out.txt" 2>"$work/err.txt")
  else
    (cd "$client" && "./$name" --version-port "$version_port" "$@" >"$work/out.txt" 2>"$work/err.txt")
  fi
  status=$?
  set -e
}
# The new launcher writes to the same output; its own end is the last line.
wait_for_new_launcher_end() {
  for _ in $(seq 400); do
    [ "$(output | grep -c '^exit: ')" -ge 2 ] && return 0
    sleep 0.05
  done
  output >&2
  fail "the new launcher did not finish"
}

# strace -f -ttt -T -y lines as events, one a line, tab-separated: the
# time a flush ended ("T flush PATH") and the time a rename began ("T rename
# FROM TO"); $1 is a prefix to take off the paths (Wine's drive links).
trace_events() {  # prefix < trace
  awk -v prefix="$1" '
    function path(p) { if (prefix != "" && index(p, prefix) == 1) p = substr(p, length(prefix) + 1); return p }
    {
      pid = $1; t = $2; line = $0
      # A call another thread interrupted comes in two lines: joined here.
      if (line ~ / <unfinished \.\.\.>$/) { sub(/ <unfinished \.\.\.>$/, "", line); part[pid] = line; next }
      if (line ~ /<\.\.\. [a-z0-9_]+ resumed>/) {
        sub(/^.*resumed>/, "", line); line = part[pid] line; split(part[pid], f, " "); t = f[2]
      }
      if (line !~ / = 0 <[0-9.]+>$/) next
      match(line, /<[0-9.]+>$/); took = substr(line, RSTART + 1, RLENGTH - 2)
      if (line ~ / f(data)?sync\(/) {
        if (!match(line, /\([0-9]+<[^>]*>/)) next
        fd = substr(line, RSTART, RLENGTH); sub(/^\([0-9]+</, "", fd); sub(/>$/, "", fd)
        printf "%.6f\tflush\t%s\n", t + took, path(fd)
      } else if (line ~ / rename(at2?)?\(/) {
        n = split(line, q, "\"")
        if (n >= 5) printf "%.6f\trename\t%s\t%s\n", t, path(q[n - 3]), path(q[n - 1])
      }
    }'
}

# Each rename into the client (not inside the temporary folder) must move a
# file whose flush ended before it; the version file's must come after every
# other (the trust state follows it).
check_install_order() {  # client events-file
  sort -n "$2" | awk -F '\t' -v client="$1/" -v temp="$1/Temporary ZeruVoroz/" '
    $2 == "flush" { flushed[$3] = 1; next }
    $2 == "rename" {
      from = $3; to = $4
      if (index(to, client) != 1 || index(to, temp) == 1) next
      # What the launcher keeps for its next patch is checked by digest when read, not flushed.
      if (to ~ /Online\/trust\.known\//) next
      if (!(from in flushed)) { print "renamed in unflushed: " from " -> " to; bad = 1 }
      if (to ~ /Online\/trust\.[a-z]+$/) next
      if (to ~ /Online\/vsn\.dat$/) version_seen = 1
      else if (version_seen) { print "installed after the version file: " to; bad = 1 }
      else installed++
    }
    END {
      if (!version_seen) { print "no version file was renamed in"; bad = 1 }
      if (installed < 3) { print "only " installed " files were renamed in"; bad = 1 }
      exit bad
    }'
}

readonly trace_calls=fsync,fdatasync,rename,renameat,renameat2

# Under Wine the program flushes (FlushFileBuffers is fsync in its own
# process) and the Wine server renames: both are traced, on one clock.
traced_launch() {
  set +e
  if [ -n "${E2E_WINE_LAUNCHER:-}" ]; then
    local server
    server=$(pgrep -x 'wineserver(64)?' | head -1)
    [ -n "$server" ] || { echo "SKIP [$case_name]: no Wine server to trace"; exit 77; }
    strace -f -ttt -T -y -qq -e trace=$trace_calls -o "$work/server-trace.txt" -p "$server" &
    local tracer=$!
    sleep 0.5
    (cd "$client" && strace -f -ttt -T -y -qq -e trace=$trace_calls -o "$work/trace.txt" \
       wine "$E2E_WINE_LAUNCHER" --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt")
    status=$?
    sleep 0.3
    kill "$tracer"
    wait "$tracer" 2>/dev/null
  else
    # The leak checker of a sanitizer build cannot run under a tracer.
    (cd "$client" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
       strace -f -ttt -T -y -qq -e trace=$trace_calls -o "$work/trace.txt" \
       "$bin/tolmark-launch" --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt")
    status=$?
  fi
  set -e
}

case_install_flush_order() {
  make_pak_version 101 -
  make_pak_version 102 101 600000:80000 2000000:50000:insert
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  client=$(realpath "$client")
  traced_launch
  expect_status 0
  expect_same_files "$work/v102"
  grep -q "building data\\\\pak.dat from chunks" "$work/err.txt" || fail "pak.dat was not built from chunks"
  trace_events "" <"$work/trace.txt" >"$work/events.txt"
  [ -e "$work/server-trace.txt" ] && trace_events "$WINEPREFIX/dosdevices/z:" <"$work/server-trace.txt" >>"$work/events.txt"
  check_install_order "$client" "$work/events.txt" || fail "install order (events in $work/events.txt)"
}

# A release whose launcher differs (the same program with bytes after it,
# which every loader ignores) and, in the second round, whose client does too.
case_install_self_update() {
  local name
  name=$(client_launcher_name)
  for with_client in no yes; do
    rm -rf "$work/v101" "$work/v102" "$work/tree" "$work/client"
    stop_started
    pids=()
    make_version_files 101
    cp "$(client_launcher_from)" "$work/v101/$name"
    make_version_files 102
    { cat "$(client_launcher_from)"; echo "launcher of 102"; } >"$work/v102/$name"
    if [ "$with_client" = yes ]; then
      { cat "${E2E_WINE_CLIENT:-$bin/Tolmark}"; echo "client of 102"; } >"$work/v102/Tolmark.exe"
      chmod +x "$work/v102/Tolmark.exe"
    fi
    chmod +x "$work/v101/$name" "$work/v102/$name"
    make_tree 101 102
    start_nginx "$tree"
    start_versiond "100, 101, 102"
    make_client 0 81 1001 101
    cp -r "$work/v101/." "$client/"
    run_client_launcher
    expect_status 9
    # Windows cannot overwrite a running program's file: there the new
    # launcher waits beside the old one until it takes over.
    local successor=$name
    [ -n "${E2E_WINE_LAUNCHER:-}" ] && successor=$name.next
    tr -d '\r' <"$work/err.txt" | grep -q "the launcher itself was patched: .*\\$successor starts next" ||
      fail "the launcher's own file was not noted: $(cat "$work/err.txt")"
    wait_for_new_launcher_end
    expect_launched_with_ticket
    output | tail -1 | grep -qx 'exit: 0' || { output >&2; fail "the new launcher did not start the client"; }
    expect_same_files "$work/v102"
    [ ! -e "$client/$name.next" ] || fail "the new launcher did not take the launcher's name"
    # The next start is an up-to-date one: it starts the client and fetches nothing.
    rm -f "$client/launched.txt"
    : >"$work/nginx/access.log"
    run_client_launcher
    expect_status 0
    expect_launched_with_ticket
    grep -q '^GET /files/' "$work/nginx/access.log" && fail "the up-to-date start fetched files"
    [ -z "$(ls -A "$client/Temporary ZeruVoroz" 2>/dev/null)" ] || fail "files were left aside: $(ls -R "$client/Temporary ZeruVoroz")"
  done
}

# The old launcher at its name, the new one beside it, the version file new.
case_install_pending_launcher() {
  local name
  name=$(client_launcher_name)
  serve_published 101
  start_versiond "100, 101"
  make_client 0 81 1001 101
  cp "$(client_launcher_from)" "$client/$name"
  { cat "$(client_launcher_from)"; echo "the new launcher"; } >"$client/$name.next"
  chmod +x "$client/$name" "$client/$name.next"
  cp "$client/$name.next" "$work/new-launcher"
  run_client_launcher
  expect_status 9
  wait_for_new_launcher_end
  expect_launched_with_ticket
  cmp -s "$client/$name" "$work/new-launcher" || fail "the new launcher did not take the launcher's name"
  [ ! -e "$client/$name.next" ] || fail "the successor is still waiting"
}

# A program of the client still running while its new version installs:
# Windows lets its file be renamed, not overwritten.
case_install_running_program() {
  [ -n "${E2E_WINE_HOLD:-}" ] || { echo "SKIP [$case_name]: Windows only"; exit 77; }
  make_version_files 101
  mkdir -p "$work/v101/tools"
  cp "$E2E_WINE_HOLD" "$work/v101/tools/helper.exe"
  make_version_files 102
  mkdir -p "$work/v102/tools"
  { cat "$E2E_WINE_HOLD"; echo "helper of 102"; } >"$work/v102/tools/helper.exe"
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  # The helper runs from its own file, holding another one open the way
  # that one shares it (for deletion too).
  (cd "$client" && exec wine tools/helper.exe 'System.gcs' 60 >"$work/helper.out" 2>&1 </dev/null) &
  local helper=$!
  pids+=("$helper")
  for _ in $(seq 200); do grep -q held "$work/helper.out" 2>/dev/null && break; sleep 0.05; done
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v102"
  ls "$client/Temporary ZeruVoroz/aside/"*helper.exe >/dev/null 2>&1 || fail "the running program was not renamed aside"
  kill "$helper"
  set +e; wait "$helper"; set -e
  sleep 0.5
  rm -f "$client/launched.txt"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  [ ! -e "$client/Temporary ZeruVoroz/aside" ] || fail "the next start left the old program aside"
}
