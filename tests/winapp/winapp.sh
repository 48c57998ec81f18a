#!/usr/bin/env bash
# End-to-end runs of the real run.exe under Wine, driven like a user by
# tolmark-driver.exe (a second program in the same prefix): it waits for the
# window and its message boxes, reads them and presses their buttons. The
# servers are native: nginx for the patch tree, tolmark-versiond on
# 127.0.0.1:4011, the port the program asks. Run under scripts/with-wine.
#   winapp.sh CASE WIN_BIN NATIVE_BIN SAMPLES WORK
# This file is run.exe's driver: how it is run and read, as the hooks of
# the shared scenarios (tests/e2e/scenarios.sh); its own cases are in the
# files it sources, one theme each.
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

# A refused record: one box, then the window closes; the client is neither
# started nor changed. The reason is the console's alone.
untrusted_box="The patch server's version record could not be trusted, so nothing was installed."$'\n'"Please try again later."
expect_refused() {  # reason
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
}
# No update could be checked: the client is started unchanged, without a
# box (one would hold the window open).
expect_played_unverified() {  # reason
  expect_started
  rm -f "$client/launched.txt"
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
}
# run.exe takes no choice of one transfer at a time: the console launcher
# alone shows what an endless archive leaves.
endless_archives() { :; }

# run.exe and the stand-in client, kept in the client folder, take room on
# its small drive.
drive_room=16384
disk_full_box=$'Tolmark cannot save its files because the disk is full.\nPlease free some disk space on the drive of the game folder and try again.'
launch_filling_at() {  # fill-command file KiB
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
  expect_version "$1"
}

# --- the scenarios every driver runs, and run.exe's own cases -------------

. "$src_dir/tests/e2e/scenarios.sh"
. "$src_dir/tests/winapp/window.sh"
. "$src_dir/tests/winapp/trust.sh"
. "$src_dir/tests/winapp/install.sh"

# The cases of the chunk path publish no deltas: a delta would build the
# files they patch for less.
publish_args=()
case $case_name in chunks | panel-figures | disk-full-chunks) publish_args=(--delta-versions 0) ;; esac
case_function=${case_name//-/_}
# run.exe's disk cases are the shared ones under names of their own.
case $case_name in
  tampered-*) case_function=tampered ;;
  disk-full-download | disk-full-extract | disk-full-chunks) case_function=disk_${case_function#disk_full_}_fill ;;
esac
"case_${case_function}"
echo "PASS [$case_name]"
