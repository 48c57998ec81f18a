#!/usr/bin/env bash
# End-to-end runs of tolmark-launch against real servers on loopback: nginx
# serving a patch tree made by tolmark-patchset, and tolmark-versiond. Each
# case builds its own client folder from the sample containers, starts its
# servers on free ports, runs the launcher and stops what it started.
#   e2e.sh CASE BIN_DIR SAMPLES_DIR WORK_DIR
# BIN_DIR holds the native programs. With E2E_WINE_LAUNCHER and
# E2E_WINE_CLIENT set, the Windows tolmark-launch.exe runs under Wine with
# the Windows stand-in client instead (the servers and tools stay native).
# This file is the console launcher's driver: how it is run and read, as
# the hooks of the shared scenarios (scenarios.sh); the cases are in the
# files it sources, one theme each.
set -euo pipefail
case_name=$1 bin=$2 samples=$3 work=$4/$1
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
client_exe=${E2E_WINE_CLIENT:-$bin/Tolmark}
. "$src_dir/tests/e2e/fixtures.sh"

# --- the console launcher --------------------------------------------------

# A loopback port where nothing listens: one that nginx just gave back.
dead_port() {
  start_nginx "$work"
  local p=${pids[-1]}
  kill -QUIT "$p"
  wait "$p" 2>/dev/null || true
  unset 'pids[-1]'
  version_port=$nginx_port
}

launch_command() {
  if [ -n "${E2E_WINE_LAUNCHER:-}" ]; then echo wine "$E2E_WINE_LAUNCHER"; else echo "$bin/tolmark-launch"; fi
}

run_launcher() {  # args...
  set +e
  # shellcheck disable=SC2046
  (cd "$client" && $(launch_command) --version-port "${version_port:-9}" "$@" >"$work/out.txt" 2>"$work/err.txt")
  status=$?
  set -e
}

expect_status() { [ "$status" -eq "$1" ] || { cat "$work/out.txt" "$work/err.txt" >&2; fail "exit status $status, expected $1"; }; }
# The output without carriage returns (the Windows program writes CR LF).
output() { tr -d '\r' <"$work/out.txt"; }
expect_out() { [[ "$(output)" == *"$1"* ]] || { output >&2; fail "output lacks: $1"; }; }
expect_no_out() { [[ "$(output)" != *"$1"* ]] || fail "output has: $1"; }
# The line numbers of the status lines, which must rise.
expect_status_order() {
  local last=0 n
  for t in "$@"; do
    n=$(output | grep -nF -- "status: $t" | tail -1 | cut -d: -f1)
    [ -n "$n" ] && [ "$n" -gt "$last" ] || { cat "$work/out.txt" >&2; fail "status '$t' out of order"; }
    last=$n
  done
}
# Ctrl+C is the console launcher's Exit button; $status gets its exit status.
press_exit() {
  kill -INT "$1"
  set +e
  wait "$1"
  status=$?
  set -e
}

# --- the hooks of the shared scenarios (scenarios.sh) ----------------------
# The console launcher runs to its end before the checks; its messages,
# status lines and notes are lines of its output, its reasons on stderr.

launch() { run_launcher "$@"; }
expect_started() { expect_status 0; expect_launched_with_ticket; }
expect_message() { expect_out "[message: $1]"$'\n'"$2"; }
expect_one_message() {
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_message "$@"
}
# The console reads a missing container without the reader's own box.
expect_container_message() { :; }
expect_ended_without_client() { expect_status "$1"; expect_not_launched; }
expect_status_line() { expect_out "status: $1"; }
expect_no_status_line() { expect_no_out "status: $1"; }
expect_notes() { expect_out "notice*: "$'\t\t\t\t\t'"$1"; }
expect_reason() { grep -q "$1" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"; }
keep_output() { cp "$work/out.txt" "$work/$1-out.txt"; cp "$work/err.txt" "$work/$1-err.txt"; }
# The answer to the exit question is an option of the run.
start_launch() {  # answer
  (cd "$client" && exec $(launch_command) --answer "$1" --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  launch_pid=$!
  pids+=("$launch_pid")
}
answer_exit() {  # the answer given at the start
  press_exit "$launch_pid"
  expect_message "Tolmark(Brelinvar)" "$(run_text 11)"
}
# The answer is given at the start: exit-answered-no answers No in a run of its own.
exit_answered_no_first() { :; }
# --answer yes confirms the notice and keeps the region the client had.
confirm_notice_choosing_region() {
  run_launcher --answer yes
  expect_out "notice page: $(run_text 35)"
  expect_out "region: Hong Kong Test (type 101)"
  region_type=101
}
# Declined, the notice page closes the launcher without a query.
decline_notice() {
  rm "$client/launched.txt"
  run_launcher
  expect_status 6
  expect_not_launched
  expect_no_out "status: $(run_text 60)"
}
# The run has ended: what it downloaded is checked by what it left.
while_downloading() { :; }
no_version_server() { dead_port; }

# Refused: one message, the reason (containing $1) on standard error, the
# client not started and not changed, nothing fetched beyond the record.
untrusted_text="version record could not be trusted"
expect_refused() {  # reason piece
  expect_status 8
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_out "$untrusted_text"
  grep -qF "version record refused: " "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  grep -qF -- "$1" "$work/err.txt" || fail "the reason lacks '$1': $(cat "$work/err.txt")"
  expect_not_launched
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
}
# Played although no update could be checked: status 0, no message, the
# client started unchanged, the refusal ($1) and the reason on stderr.
expect_played_unverified() {  # reason piece
  expect_status 0
  expect_no_out "[message:"
  expect_launched_with_ticket
  grep -qF "version record refused: " "$work/err.txt" || fail "no refusal: $(cat "$work/err.txt")"
  grep -qF -- "$1" "$work/err.txt" || fail "the reason lacks '$1': $(cat "$work/err.txt")"
  grep -qF "could not check for updates" "$work/err.txt" || fail "not said why: $(cat "$work/err.txt")"
  rm -f "$client/launched.txt"
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
}
# Archives that never end, one transfer at a time: each stops one byte past
# its signed size.
endless_archives() {
  versiond_files=http://127.0.0.1:$fault_port/endless-1000000000/files start_versiond "100, 101"
  run_launcher --parallel 1
  expect_status 3
  expect_not_launched
  local temp=$client/Temporary\ ZeruVoroz found=0 tmp rel signed kept
  while IFS= read -r tmp; do
    rel=${tmp#"$temp"/}
    signed=$(stat -c %s "$tree/files/${rel%.tmp}")
    kept=$(stat -c %s "$tmp")
    [ "$kept" -le $((signed + 1 + 8)) ] || fail "$kept bytes kept for $rel, signed $signed"
    found=1
  done < <(find "$temp" -name '*.zip.tmp')
  [ "$found" -eq 1 ] || fail "no transfer was kept"
}

# The one message of the run has the text $1 (whatever its caption).
expect_only_message() {  # text
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_out "$1"
}
disk_full_text="Tolmark cannot save its files because the disk is full."
# The launcher in the background, the drive filled by $1 once the file $2
# takes more than $3 KiB of it; $status gets the exit status.
launch_filling_at() {  # fill-command file KiB
  # shellcheck disable=SC2046
  (cd "$client" && exec $(launch_command) --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  fill_when_larger "$pid" "$@"
  set +e
  wait "$pid"
  status=$?
  set -e
}
expect_refused_for_full_drive() {  # version
  expect_status 3
  expect_only_message "$disk_full_text"
  expect_not_launched
  expect_version "$1"
}

# --- the scenarios every driver runs, and the cases of each theme ---------

. "$src_dir/tests/e2e/scenarios.sh"
. "$src_dir/tests/e2e/launcher.sh"
. "$src_dir/tests/e2e/trust.sh"
. "$src_dir/tests/e2e/attacks.sh"
. "$src_dir/tests/e2e/chunks.sh"
. "$src_dir/tests/e2e/deltas.sh"
. "$src_dir/tests/e2e/metadata.sh"
. "$src_dir/tests/e2e/disk.sh"
. "$src_dir/tests/e2e/install.sh"
. "$src_dir/tests/e2e/mirrors.sh"
. "$src_dir/tests/e2e/limit.sh"
. "$src_dir/tests/e2e/publish.sh"
. "$src_dir/tests/e2e/check.sh"
. "$src_dir/tests/e2e/big.sh"

# The cases of the chunk path publish no deltas: a delta would build the
# files they patch for less.
publish_args=()
case $case_name in chunks-* | mirrors-pack-* | mirrors-index-* | disk-chunks-* | install-flush-order) publish_args=(--delta-versions 0) ;; esac
# Metadata deltas with the pack still built from chunks: no file is small enough for a delta of its own.
case $case_name in metadata-*) publish_args=(--delta-threshold 1000000000) ;; esac
case_name_function=${case_name//-/_}
case $case_name in tampered-*) case_name_function=tampered ;; mirrors-*) case_name_function=mirrors ;; esac
"case_${case_name_function}"
echo "PASS [$case_name]"
