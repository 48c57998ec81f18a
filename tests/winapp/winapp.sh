#!/usr/bin/env bash
# End-to-end runs of the real run.exe under Wine, driven like a user by
# tolmark-driver.exe (a second program in the same prefix): it waits for the
# window and its message boxes, reads them and presses their buttons. The
# servers are native: nginx for the patch tree, tolmark-versiond on
# 127.0.0.1:4011, the port the program asks. Run under scripts/with-wine.
#   winapp.sh CASE WIN_BIN NATIVE_BIN SAMPLES WORK
set -euo pipefail
case_name=$1 win=$2 bin=$3 samples=$4 work=$5/$1
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
client_exe=$win/Tolmark.exe launcher_in_client=$win/run.exe
# run.exe asks the version server on this port alone.
versiond_listen=127.0.0.1:4011
launched_wait=300
. "$src_dir/tests/e2e/fixtures.sh"
mkdir -p "$work/shots"

port_taken 4011 && skip "127.0.0.1:4011 is taken; run.exe asks the version server there"

# --- the program and its driver -------------------------------------------

start_run() {  # run.exe in the client folder, in the background
  (cd "$client" && WINEDEBUG=${TOLMARK_RUN_WINEDEBUG:-$WINEDEBUG} exec wine run.exe "$@" </dev/null >"$work/run.out" 2>&1) &
  run_pid=$!
  pids+=("$run_pid")
}
wait_run() {  # the exit status of run.exe (the window must end within 30 s)
  for _ in $(seq 300); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$run_pid" 2>/dev/null && fail "run.exe did not end"
  set +e; wait "$run_pid"; run_status=$?; set -e
}
drive() { wine "$win/tolmark-driver.exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
shot() { import -window root "$work/shots/$1.png" 2>/dev/null || echo "(no screenshot $1)" >&2; }

expect_box() {  # caption text: waits for the box, checks it, presses OK
  local got
  got=$(drive box 20000) || fail "no message box came (expected: $2)"
  [ "$got" = "$1"$'\n'"$2" ] || fail "message box was: $got"
  drive answer 1 || fail "cannot press OK"
}
expect_gone() { drive gone 20000 || fail "the window did not close"; }
# Exit pressed: its question comes.
expect_exit_question() {
  drive click 1029
  local question; question=$(drive box 10000) || fail "no exit question"
  [ "$question" = "Tolmark(Brelinvar)"$'\n'"$(run_text 11)" ] || fail "exit question was: $question"
}

# --- the hooks of the shared scenarios (scenarios.sh) ----------------------
# run.exe runs in the background while the scenario reads its boxes and
# window; it tells the player alone, so the console's status lines, notes
# and reasons on stderr have nothing to match here (panel-figures reads the
# window's panel while it runs).

launch() { start_run "$@"; }
expect_started() { expect_launched_with_ticket; wait_run; expect_gone; }
expect_message() { expect_box "$1" "$2"; }
# A second box would hold the window open past expect_ended_without_client.
expect_one_message() { expect_box "$1" "$2"; }
# The container reader reports a missing file in a box of its own, first.
expect_container_message() { expect_box "OperationManager" "$1"; }
expect_ended_without_client() { expect_gone; wait_run; expect_not_launched; }
expect_status_line() { :; }
expect_no_status_line() { :; }
expect_status_order() { :; }
expect_notes() { :; }
expect_reason() { :; }
keep_output() { cp "$work/run.out" "$work/$1-run.out"; }
while_downloading() {  # file bytes screenshot
  drive window 20000 || fail "no window"
  wait_for_size "$1" "$2" || fail "the download did not begin"
  shot "$3"
}
start_launch() { start_run; }  # answer: asked when Exit is pressed
answer_exit() {  # yes|no
  expect_exit_question
  if [ "$1" = no ]; then drive answer 7; return; fi
  drive answer 6
  # The interrupted step may report its failure before the close.
  for _ in 1 2 3; do drive box 3000 >/dev/null && drive answer 1 || break; done
}
# Sizes of the transfer files in the temporary folder, one line.
transfer_sizes() { find "$client/Temporary ZeruVoroz" -name '*.tmp' -printf '%f %s\n' 2>/dev/null | sort | tr '\n' ' '; }
# The exit question holds every transfer (at least two in flight); No lets
# them go on.
exit_answered_no_first() {  # a transfer file
  expect_exit_question
  # Each transfer may finish the block it was writing; then all of them wait.
  sleep 0.5
  local before_hold; before_hold=$(transfer_sizes)
  sleep 1
  [ "$(transfer_sizes)" = "$before_hold" ] || fail "transfers went on while the question was open: $before_hold / $(transfer_sizes)"
  [ "$(wc -w <<<"$before_hold")" -ge 4 ] || fail "fewer than two transfers in flight: $before_hold"
  local held; held=$(stat -c %s "$1")
  drive answer 7
  wait_for_size "$1" $((held + 200000)) || fail "the patch did not go on after No"
}
# The notice view appears (the notice list does not), the confirm button
# brings the region dialog with the current region selected, and Hong
# Kong is chosen.
confirm_notice_choosing_region() {
  start_run
  drive window 20000 || fail "no window"
  for _ in $(seq 100); do drive shown 0xE900 && break; sleep 0.1; done
  drive shown 0xE900 || fail "the notice view is not shown"
  drive shown 1017 && fail "the notice list is shown in notice mode"
  shot notice-view
  drive click 1027
  local lines; lines=$(drive region 20000) || fail "no region dialog"
  echo "$lines" >"$work/region.txt"
  grep -qxF "* Hong Kong Test" "$work/region.txt" || fail "the current region is not selected: $lines"
  local line; line=$(grep -nxF "  Hong Kong" "$work/region.txt" | cut -d: -f1)
  [ -n "$line" ] || fail "Hong Kong is not listed: $lines"
  shot region-dialog
  drive region-select $((line - 1))
  region_type=1001
}
# close-rules closes the notice window without confirming it.
decline_notice() { :; }
# Nothing was started on port 4011, which was free at the start.
no_version_server() { :; }


# --- cases ---------------------------------------------------------------

. "$src_dir/tests/e2e/scenarios.sh"

# Sizes of the transfer files in the temporary folder, one line.
transfer_sizes() { find "$client/Temporary ZeruVoroz" -name '*.tmp' -printf '%f %s\n' 2>/dev/null | sort | tr '\n' ' '; }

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

# The signed version record under WinINet: a version server frozen at 101
# is overruled by the record naming 103; a record that would take a client
# at 103 back to 102, and one that never ends, are refused with one box.
untrusted_box="The patch server's version record could not be trusted, so nothing was installed."$'\n'"Please try again later."

case_trust_freeze() {
  for v in 101 102 103; do make_version_files "$v"; done
  make_client 0 81 1001 101
  make_tree 101 102 103
  start_nginx "$tree"
  start_versiond "100, 101"
  start_run
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v103"
}

case_trust_rollback() {
  for v in 101 102; do make_version_files "$v"; done
  make_client 0 81 1001 103
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
  cmp -s "$client/Online/vsn.dat" <(version_file 103) || fail "vsn.dat changed"
}

case_trust_endless() {
  make_version_files 101
  make_client 0 81 1001 100
  make_tree 101
  start_nginx "$tree"
  start_fault_server
  nginx_port="$fault_port/endless-1000000000" start_versiond "100, 101"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
}

# --- stolen keys, as run.exe meets them (the native attack cases have the
# whole table; these are the ones a player sees in the window) -----------

# run.exe started and left to patch or not as it will, until it starts
# the client and closes.
run_to_launch() {
  start_run
  expect_launched_with_ticket
  wait_run
  expect_gone
  rm -f "$client/launched.txt"
}

case_attack_stored_root() {
  make_version_files 101
  make_client 0 81 1001 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  "$bin/tolmark-patchset" keygen --secret "$work/evil.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/evil-root" --version 1000 --root-key "$work/evil.key" \
    --release-key "$work/evil.key" --timestamp-key "$work/evil.key" >/dev/null
  { cat "$work/evil-root"; body_of "$work/evil-root" | "$bin/tolmark-sign-text" "$work/evil.key" | grep '^signature'; } \
    >"$client/Online/trust.root"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
  [ ! -e "$client/data/a.dat" ] || fail "a file was installed"
}

# The record gone (a missed publication, a mirror's fault): nothing is
# installed, and the newest client verified before is started without a box.
case_attack_unverifiable_play() {
  for v in 101 102; do make_version_files "$v"; done
  make_client 0 81 1001 101
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  run_to_launch
  make_tree 102
  rm "$tree/lists/latest"
  start_versiond "100, 101, 102"
  run_to_launch
  cmp -s "$client/Online/vsn.dat" <(version_file 101) || fail "vsn.dat changed"
  [ ! -e "$client/Online/b.dat" ] || fail "a file of 102 was installed"
}

# A stolen timestamp key signs sequence 2^63-1: the publisher's next record
# is refused (the verified 102 plays), until the timestamp key is rotated.
case_attack_ff_sequence() {
  for v in 101 102 103; do make_version_files "$v"; done
  make_client 0 81 1001 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  cp "$tree/lists/latest" "$work/honest"
  body_of "$work/honest" | sed 's/^sequence\t.*/sequence\t9223372036854775807/' |
    "$bin/tolmark-sign-text" "$sample_key" >"$tree/lists/latest"
  run_to_launch
  expect_same_files "$work/v102"
  cp "$work/honest" "$tree/lists/latest"
  make_tree 103
  run_to_launch
  cmp -s "$client/Online/vsn.dat" <(version_file 102) || fail "103 was installed before the rotation"
  local keys=$src_dir/samples/signing
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/root2" --version 2 --root-key "$keys/root-1.key" \
    --root-key "$keys/root-2.key" --root-key "$keys/root-3.key" --root-threshold 2 --release-key "$sample_key" \
    --timestamp-key "$work/timestamp-2.key" >/dev/null
  for s in root-1 root-3; do
    "$bin/tolmark-patchset" root-sign --file "$work/root2" --sign-key "$keys/$s.key" >/dev/null
  done
  "$bin/tolmark-patchset" rotate --tree "$tree" --root "$work/root2" --timestamp-key "$work/timestamp-2.key" \
    >/dev/null || fail "rotate failed"
  run_to_launch
  expect_same_files "$work/v103"
}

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

# --- the drive of the client filling up ------------------------------------
# The client folder is a small tmpfs mounted for the case (root only; the
# case is skipped where none can be mounted), with room for run.exe. The
# drive fills from outside during a download, before an unpacking and
# during a chunk build: one box names the full drive, the client keeps its
# version and is not started, and once the space is freed the rerun
# patches, fetching in both runs at most a tenth more than an
# uninterrupted patch.

disk_full_box=$'Tolmark cannot save its files because the disk is full.\nPlease free some disk space on the drive of the game folder and try again.'

. "$src_dir/scripts/lib/small-drive.sh"
patch_reference_client() {
  start_run
  expect_launched_with_ticket
  wait_run
}

# run.exe started, and the drive filled by $1 once the file $2 takes more
# than $3 KiB of it.
start_run_filling_at() {  # fill-command file KiB
  start_run
  fill_when_larger "$run_pid" "$@"
}
# One box naming the full drive, then the window closes; nothing changed.
expect_refused_for_full_drive() {  # version
  expect_box "Tolmark(Brelinvar) Patch" "$disk_full_box"
  local more
  if more=$(drive box 3000); then
    drive answer 1 || true
    fail "a second box came: $more"
  fi
  expect_gone
  wait_run
  expect_not_launched
  cmp -s "$client/Online/vsn.dat" <(version_file "$1") || fail "the client is not at version $1"
}
expect_patched_after_freeing() {  # version
  free_drive
  start_run
  expect_launched_with_ticket
  wait_run
  expect_same_files "$work/v$1"
}

# A 4 MB archive at 1 MB/s, the drive filled once 300 KB are in: the
# rerun resumes the part received.
case_disk_full_download() {
  small_client_drive 32768
  make_client 0 81 1001 100
  make_version_files 101 4000000
  make_tree 101
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local transfer=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  start_run_filling_at fill_drive "$transfer" 300
  expect_refused_for_full_drive 100
  [ -s "$transfer" ] || fail "the part received is gone"
  local kept; kept=$(stat -c %s "$transfer")
  [ "$kept" -lt 4000000 ] || fail "the transfer was not stopped by the full drive"
  expect_patched_after_freeing 101
  expect_big_dat_resumed "$kept"
  expect_fetched_within_one_patch "$(files_bytes "$work/nginx/access.log")"
}

# 24 MiB in an archive of about 200 KB: the free-space check passes with
# 28 MiB free, then during the slow download another program leaves 4 MiB.
# Every archive arrives; the unpacking meets the full drive; the rerun
# unpacks the archives kept.
case_disk_full_extract() {
  small_client_drive 65536
  make_client 0 81 1001 100
  publish_packed_map
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 100k;"
  start_versiond "100, 101"
  resize_drive $((28 << 10))
  local temp=$client/Temporary\ ZeruVoroz/data
  start_run_filling_at "fill_drive_leaving 4096" "$temp/map.dat.v101.zip.tmp" 20
  expect_refused_for_full_drive 100
  [ -s "$temp/map.dat.v101.zip" ] || fail "the archive of map.dat was not kept: $(ls -l "$temp")"
  expect_patched_after_freeing 101
  local log=$work/nginx/access.log
  [ "$(grep -c '^GET /files/data/map\.dat\.v101\.zip ' "$log")" -eq 1 ] || fail "map.dat's archive was fetched again"
  expect_fetched_within_one_patch "$(files_bytes "$log")"
}

# About 1.4 MB of new chunks of a data pack in one range at 400 KB/s, the
# drive filled when some 270 KB are still to come: the rerun keeps the
# chunks written and fetches the rest, never the pack whole.
case_disk_full_chunks() {
  small_client_drive 32768
  make_version_files 102
  make_version_files 103
  local pak=$work/v103/data/pak.dat
  head -c $((3 << 20)) /dev/urandom >"$work/v102/data/pak.dat"
  { head -c 1200000 "$work/v102/data/pak.dat"; head -c 1300000 /dev/urandom; tail -c +1200001 "$work/v102/data/pak.dat"; } >"$pak"
  head -c 40000 /dev/urandom | dd of="$pak" bs=1 seek=2800000 conv=notrunc status=none
  make_tree 102 103
  make_client 0 81 1001 102
  cp -r "$work/v102/." "$client/"
  measure_one_patch "100, 102, 103"
  start_nginx "$tree" "limit_rate 400k;"
  start_versiond "100, 102, 103"
  # The built file takes room as chunks go in: at most 1.2 MB copied from
  # the local pak.dat before the insertion, then the fetched ones.
  start_run_filling_at fill_drive "$client/Temporary ZeruVoroz/data/pak.dat" $(((1200000 + one_patch - 270000) >> 10))
  expect_refused_for_full_drive 102
  expect_patched_after_freeing 103
  local log=$work/nginx/access.log
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$log" && fail "pak.dat was fetched whole"
  # The range cut by the full drive was logged long before: nginx finds a
  # connection gone at its next paced send.
  expect_fetched_within_one_patch "$(files_bytes "$log")"
}

# The cases of the chunk path publish no deltas: a delta would build the
# files they patch for less.
publish_args=()
case $case_name in chunks | panel-figures | disk-full-chunks) publish_args=(--delta-versions 0) ;; esac
case_function=${case_name//-/_}
case $case_name in tampered-*) case_function=tampered ;; esac
"case_${case_function}"
echo "PASS [$case_name]"
