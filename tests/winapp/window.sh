# run.exe's own cases of the window and its downloads (sourced by
# winapp.sh, which defines the driver's helpers): a kill and a close message
# during a download, the close rules, repair and the speed limit from the
# menu, unreachable files, Korean names, chunks and the status panel.

# run.exe killed outright during a download: the version file is as it
# was, and the next start resumes the transfer with one ranged request and
# ends at the new version.
case_killed_and_rerun() {
  make_client 0 81 1001 100
  make_version_files 101 6000000
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local archive=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  start_run
  wait_for_size "$archive" 300000 || fail "the transfer did not begin"
  kill -KILL "$run_pid"
  set +e; wait "$run_pid"; set -e
  sleep 0.5
  local kept; kept=$(stat -c %s "$archive")
  [ "$kept" -lt 6000008 ] || fail "the transfer was not cut"
  cmp -s "$client/Online/vsn.dat" <(version_file 100) || fail "the version file changed"
  expect_not_launched
  start_run
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v101"
  grep -q "big.dat.v101.zip range=bytes=$((kept - 8))- " "$work/nginx/access.log" || {
    cat "$work/nginx/access.log" >&2
    fail "the second run did not resume with one ranged request"
  }
  [ "$(grep -c 'GET /files/data/big.dat.v101.zip' "$work/nginx/access.log")" -eq 2 ] || fail "big.dat was asked more than twice"
}

# Another program's close message during a download: the worker is stopped
# and waited for, the window closes, the transfer file stays for the next run.
case_close_message_during_download() {
  make_client 0 81 1001 100
  make_version_files 101 4000000
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local archive=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  start_run
  wait_for_size "$archive" 100000 || fail "the transfer did not begin"
  drive post 0x405 10
  expect_gone
  wait_run
  expect_not_launched
  [ -s "$archive" ] || fail "the transfer file is gone"
  [ "$(stat -c %s "$archive")" -lt 4000000 ] || fail "the transfer was not stopped"
}

# Close rules, with the window waiting in notice mode: a second copy ends
# silently, WM_CLOSE from outside and the close message with another value
# do nothing, the close message with 10 closes.
case_close_rules() {
  make_client 1 852 101 101
  start_run
  drive window 20000 || fail "no window"
  local first=$run_pid
  (cd "$client" && exec wine run.exe </dev/null >/dev/null 2>&1) &
  local second=$!
  for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && { kill "$second"; fail "the second copy did not end"; }
  set +e; wait "$second"; local status=$?; set -e
  [ "$status" -ne 0 ] || fail "the second copy ended as a clean run"
  drive box 500 >/dev/null && fail "a message box is open"
  drive post 0x10 0
  drive post 0x405 9
  sleep 1
  drive window 0 || fail "the window closed without the close message"
  # Exit without a worker asks run text 29; No keeps the window.
  drive click 1029
  local question; question=$(drive box 10000) || fail "no exit question"
  [ "$question" = "Tolmark(Brelinvar)"$'\n'"$(run_text 29)" ] || fail "exit question was: $question"
  drive answer 7
  sleep 0.5
  drive window 0 || fail "No closed the window"
  drive post 0x405 10
  expect_gone
  run_pid=$first
  wait_run
  expect_not_launched
}

# --- repair ----------------------------------------------------------------

expect_repaired() {
  expect_same_files "$work/v102"
  [ "$(cat "$client/data/my-notes.txt")" = "the player's own" ] || fail "the player's file was touched"
  local got; got=$(grep -o '^GET /files/[^ ]*' "$work/nginx/access.log" | sort | tr '\n' ' ')
  local want; want=$(printf 'GET /files/%s\n' data/a.dat.v102.zip Online/b.dat.v102.zip data/big.dat.v102.zip \
    Online/vsn.dat.v102.zip | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "fetched: $got, expected: $want"
}

# "/repair" on the command line: the damaged files come back, and the
# client gets the parameters it gets without the word.
case_repair_word() {
  make_damaged_client 0 81 1001
  start_run /repair
  expect_launched_with_ticket
  wait_run
  expect_gone
  [ "$run_status" -eq 0 ] || fail "run.exe ended with $run_status"
  expect_repaired
}

# "Repair game files" from the system menu while the window waits in notice
# mode: the notice page goes, the region is asked as with the confirm
# button, and the repair runs.
case_repair_menu() {
  make_damaged_client 1 852 101
  start_run
  drive window 20000 || fail "no window"
  for _ in $(seq 100); do drive shown 0xE900 && break; sleep 0.1; done
  drive shown 0xE900 || fail "the notice view is not shown"
  drive post 0x0112 0x0020  # WM_SYSCOMMAND with the repair entry
  local lines; lines=$(drive region 20000) || fail "no region dialog after the repair entry"
  local line; line=$(echo "$lines" | grep -nxF "  Hong Kong" | cut -d: -f1)
  [ -n "$line" ] || fail "Hong Kong is not listed: $lines"
  drive shown 0xE900 && fail "the notice view is still shown"
  drive region-select $((line - 1))
  expect_launched_with_ticket
  wait_run
  expect_gone
  expect_repaired
}

# --- download speed limit --------------------------------------------------

# "Download speed limit..." from the system menu while the window waits in
# notice mode: the box shows the limit the run took from the client
# folder; a bad value is refused with the dialog left open and the stored
# choice untouched; a good one is kept in Online\limit.dat and holds at once
# (the next opening shows it); an empty box keeps "no limit" as the choice.
case_limit_menu() {
  make_client 1 852 101 101
  printf '2M\r\n' >"$client/Online/limit.dat"
  start_run
  drive window 20000 || fail "no window"
  for _ in $(seq 100); do drive shown 0xE900 && break; sleep 0.1; done
  drive shown 0xE900 || fail "the notice view is not shown"
  drive post 0x0112 0x0030  # WM_SYSCOMMAND with the limit entry
  local shown; shown=$(drive limit 20000) || fail "no limit dialog after the menu entry"
  [ "$shown" = "Download speed limit"$'\n'"2M" ] || fail "the dialog showed: $shown"
  shot limit-dialog
  drive limit-enter fast
  local box; box=$(drive box 10000) || fail "a bad value was not refused"
  [[ "$box" == "Download speed limit"$'\n''"fast" is not a download speed limit'* ]] || fail "the refusal was: $box"
  drive answer 1
  drive limit 5000 >/dev/null || fail "the dialog closed after a refused value"
  cmp -s "$client/Online/limit.dat" <(printf '2M\r\n') || fail "a refused value changed the stored one"
  drive limit-enter " 300k "
  drive limit-gone 10000 || fail "the dialog stayed after a good value"
  cmp -s "$client/Online/limit.dat" <(printf '300K\r\n') || fail "stored: $(cat -A "$client/Online/limit.dat")"
  drive post 0x0112 0x0030
  shown=$(drive limit 20000) || fail "no limit dialog the second time"
  [ "$shown" = "Download speed limit"$'\n'"300K" ] || fail "the run does not hold the new limit: $shown"
  drive limit-enter ""
  drive limit-gone 10000 || fail "the dialog stayed after an empty box"
  cmp -s "$client/Online/limit.dat" <(printf 'none\r\n') || fail "stored: $(cat -A "$client/Online/limit.dat")"
  [ ! -e "$client/Online/limit.dat.new" ] || fail "the file's replacement was left beside it"
  drive post 0x405 10
  expect_gone
  wait_run
  expect_not_launched
}

# Four transfers and a file server that cannot be reached: the player gets
# the boxes of one transfer at a time (the first archive's three attempts,
# then the download's own), not one set per transfer, and no client.
case_files_unreachable() {
  make_client 0 81 1001 100
  make_version_files 101
  for i in 1 2 3 4 5 6; do echo "extra $i" >"$work/v101/data/x$i.dat"; done
  make_tree 101
  start_nginx "$tree"
  versiond_files=http://127.0.0.1:9/files start_versiond "100, 101"
  start_run
  local t55; t55=$(run_text 55)
  for _ in 1 2 3; do expect_box "Tolmark(Brelinvar) Patch" "$t55"; done
  expect_box "run" "$t55"
  expect_gone
  wait_run
  expect_not_launched
}

# A Korean file name published with code page 949: run.exe in a Korean
# locale (ANSI code page 949) installs it under its own name. (A Korean
# folder name is left out: Wine's WinINet cuts such an address short.)
case_korean_names() {
  local locale=$work/locale
  mkdir -p "$locale"
  if ! localedef -i ko_KR -f UTF-8 "$locale/ko_KR.UTF-8" >/dev/null 2>&1; then
    skip "the ko_KR locale cannot be made here"
  fi
  make_client 0 81 1001 100
  local name=$'\xed\x95\x9c\xea\xb8\x80.dat'  # 한글.dat
  local folder=$'\xec\x9e\x90\xeb\xa3\x8c'  # 자료
  mkdir -p "$work/v100" "$work/v101/data" "$work/v101/$folder"
  echo "Korean data" >"$work/v101/data/$name"
  echo "Korean at the top" >"$work/v101/$name"
  echo "in a Korean folder" >"$work/v101/$folder/$name"
  tree=$work/tree
  "$bin/tolmark-patchset" --version 101 --tree "$tree" --files "$work/v101" --previous "$work/v100" \
    --codepage 949 --sign-key "$src_dir/samples/signing/sample.key" >/dev/null || fail "publishing failed"
  start_nginx "$tree"
  start_versiond "100, 101"
  LOCPATH=$locale LANG=ko_KR.UTF-8 start_run
  expect_launched_with_ticket
  wait_run
  expect_gone
  [ "$(cat "$client/data/$name" 2>/dev/null)" = "Korean data" ] || fail "data/$name was not installed: $(ls "$client/data")"
  [ "$(cat "$client/$name" 2>/dev/null)" = "Korean at the top" ] || fail "$name was not installed: $(ls "$client")"
  [ "$(cat "$client/$folder/$name" 2>/dev/null)" = "in a Korean folder" ] || fail "$folder/$name was not installed"
  cmp -s "$client/Online/vsn.dat" <(version_file 101) || fail "vsn.dat is not 101's"
}


# A 3 MiB data pack changed in one place: run.exe builds it from the chunks
# the client holds plus one range of the new pack, fetched with WinINet.
case_chunks() {
  make_version_files 101
  make_version_files 102
  head -c $((3 << 20)) /dev/urandom >"$work/v101/data/pak.dat"
  cp "$work/v101/data/pak.dat" "$work/v102/data/pak.dat"
  head -c 70000 /dev/urandom | dd of="$work/v102/data/pak.dat" bs=1 seek=1000000 conv=notrunc status=none
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  start_run
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v102"
  grep -q '^GET /files/\.chunks/[0-9a-f]*\.pack range=bytes=' "$work/nginx/access.log" || fail "no pack range was fetched"
  grep -q '^GET /files/data/pak\.dat\.v102\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  return 0
}

# The status panel over four transfers at once: small files, a file built
# from chunks and a big file that arrives long after the others. The panel
# is read back while the patch runs and once more before the window
# closes: the files counter and the bytes never pass their totals, reach
# them at the end, and the elapsed time goes on while the big file is still
# arriving, well past the point where the small files were done.
panel_record() {  # one reading of the panel: wall-seconds|files|bytes|elapsed, or nothing; 1 once the window is gone
  local fields status=0
  fields=$(drive panel) || status=$?
  [ "$status" -eq 1 ] && return 1
  [ "$status" -eq 0 ] || return 0
  local files bytes elapsed
  files=$(sed -n 4p <<<"$fields") bytes=$(sed -n 5p <<<"$fields") elapsed=$(sed -n 6p <<<"$fields")
  [ -n "$files" ] && echo "$(date +%s.%N)|$files|$bytes|$elapsed"
  return 0
}
seconds_of() {  # " h: m: s" -> seconds
  [[ $1 =~ ^\ *([0-9]+):\ *([0-9]+):\ *([0-9]+)$ ]] || { echo -1; return; }
  echo $((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}))
}
fraction() {  # "[a / b]" -> "a b"; fails on anything else (a minus sign)
  [[ $1 =~ ^\[([0-9]+)\ /\ ([0-9]+)\]$ ]] || return 1
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

case_panel_figures() {
  make_version_files 101
  make_version_files 102
  head -c $((3 << 20)) /dev/urandom >"$work/v101/data/pak.dat"
  cp "$work/v101/data/pak.dat" "$work/v102/data/pak.dat"
  head -c 70000 /dev/urandom | dd of="$work/v102/data/pak.dat" bs=1 seek=1000000 conv=notrunc status=none
  for i in 1 2 3 4 5; do head -c $((2000 + i * 300)) /dev/urandom >"$work/v102/data/small$i.dat"; done
  head -c 4000000 /dev/urandom >"$work/v102/data/big.dat"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  make_tree 101 102
  # 4 MB at 500 kB/s: eight seconds for the big file, the rest in one.
  start_nginx "$tree" "limit_rate 500k;"
  start_versiond "100, 101, 102"
  local readings=$work/panel.txt
  : >"$readings"
  start_run
  drive window 20000 || fail "no window"
  while kill -0 "$run_pid" 2>/dev/null; do
    panel_record >>"$readings" || break
  done
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v102"
  grep -q '^GET /files/\.chunks/[0-9a-f]*\.pack range=bytes=' "$work/nginx/access.log" || fail "no pack range was fetched"
  grep -q '^GET /files/data/pak\.dat\.v102\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  [ "$(wc -l <"$readings")" -ge 4 ] || fail "too few readings of the panel: $(cat "$readings")"
  check_panel_readings "$readings"
}

check_panel_readings() {  # readings file
  local when files bytes elapsed f b seconds fd ft bd bt
  local last_elapsed=-1 first_done_at="" first_done_elapsed="" busy_until="" busy_elapsed=""
  local final_files="" final_bytes="" final_elapsed=""
  while IFS='|' read -r when files bytes elapsed; do
    f=$(fraction "$files") || fail "files field: '$files'"
    b=$(fraction "$bytes") || fail "bytes field: '$bytes'"
    read -r fd ft <<<"$f"
    read -r bd bt <<<"$b"
    [ "$fd" -le "$ft" ] || fail "files counter past its total: $files"
    [ "$bd" -le "$bt" ] || fail "bytes past their total: $bytes"
    seconds=$(seconds_of "$elapsed")
    [ "$seconds" -ge 0 ] || fail "elapsed field: '$elapsed'"
    [ "$seconds" -ge "$last_elapsed" ] || fail "the elapsed time went back: $elapsed after $last_elapsed s"
    last_elapsed=$seconds
    if [ "$fd" -ge 1 ] && [ -z "$first_done_at" ]; then first_done_at=$when first_done_elapsed=$seconds; fi
    if [ "$fd" -lt "$ft" ]; then busy_until=$when busy_elapsed=$seconds; fi
    final_files=$files final_bytes=$bytes final_elapsed=$seconds
  done <"$1"
  echo "panel readings:" >&2; cat "$1" >&2
  f=$(fraction "$final_files"); read -r fd ft <<<"$f"
  b=$(fraction "$final_bytes"); read -r bd bt <<<"$b"
  [ "$fd" -eq "$ft" ] || fail "at the end the files counter shows $final_files"
  [ "$bd" -eq "$bt" ] || fail "at the end the bytes show $final_bytes"
  [ -n "$first_done_at" ] && [ -n "$busy_until" ] || fail "no reading while the files were arriving"
  # While the big file is still coming the clock keeps pace with the wall
  # (the readings' own delays aside), and the end is later still.
  local wall; wall=$(awk -v a="$first_done_at" -v b="$busy_until" 'BEGIN { printf "%d", b - a }')
  [ "$((busy_elapsed - first_done_elapsed))" -ge "$((wall - 2))" ] ||
    fail "the elapsed time stood still: $first_done_elapsed s to $busy_elapsed s over $wall s of arrivals"
  [ "$final_elapsed" -ge "$((first_done_elapsed + 3))" ] ||
    fail "the elapsed time stopped near the small files: $first_done_elapsed s, at the end $final_elapsed s"
}
