#!/usr/bin/env bash
# End-to-end runs of tolmark-launch against real servers on loopback: nginx
# serving a patch tree made by tolmark-patchset, and tolmark-versiond. Each
# case builds its own client folder from the sample containers, starts its
# servers on free ports, runs the launcher and stops what it started.
#   e2e.sh CASE BIN_DIR SAMPLES_DIR WORK_DIR
# BIN_DIR holds the native programs. With E2E_WINE_LAUNCHER and
# E2E_WINE_CLIENT set, the Windows tolmark-launch.exe runs under Wine with
# the Windows stand-in client instead (the servers and tools stay native).
set -euo pipefail
case_name=$1 bin=$2 samples=$3 work=$4/$1
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
rm -rf "$work"
mkdir -p "$work"
pids=()
. "$src_dir/scripts/lib/patch-site.sh"
nginx_state=$work/nginx
trap stop_started EXIT

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }

# --- servers -------------------------------------------------------------


# tolmark-versiond answering with the tree on nginx_port and versions $1;
# versiond_notice, versiond_lists and versiond_files replace a base.
start_versiond() {
  local base=http://127.0.0.1:${nginx_port:-9}
  cat >"$work/versiond.conf" <<CONF
notice = ${versiond_notice:-$base/notice}
lists = ${versiond_lists:-$base/lists}
files = ${versiond_files:-$base/files}
versions = $1
CONF
  "$bin/tolmark-versiond" --config "$work/versiond.conf" --listen 127.0.0.1:0 >"$work/versiond.out" 2>&1 </dev/null &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do
    # The server opens its output itself, a moment after it was started.
    version_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/versiond.out" 2>/dev/null || true)
    [ -n "$version_port" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "tolmark-versiond did not start"
}

# A loopback port where nothing listens: one that nginx just gave back.
dead_port() {
  start_nginx "$work"
  local p=${pids[-1]}
  kill -QUIT "$p"
  wait "$p" 2>/dev/null || true
  unset 'pids[-1]'
  version_port=$nginx_port
}

# --- files ---------------------------------------------------------------


# A client folder: containers, service file (group nation type), version.
make_client() {
  client=$work/client
  mkdir -p "$client/Online"
  cp "$samples/System.gts" "$samples/System.gcs" "$client/"
  cp "${E2E_WINE_CLIENT:-$bin/Tolmark}" "$client/Tolmark.exe"
  { le32 1001; le32 "$1"; le32 "$2"; le32 "$3"; } >"$client/Online/ntn.con"
  version_file "$4" >"$client/Online/vsn.dat"
}

# The client files of version $1 under $work/v$1 (a.dat changes each
# version, b.dat arrives with 102, big.dat of $2 bytes with 101).
make_version_files() {
  local v=$1 dir=$work/v$1
  mkdir -p "$dir/Online" "$dir/data"
  version_file "$v" >"$dir/Online/vsn.dat"
  echo "a.dat of version $v" >"$dir/data/a.dat"
  [ "$v" -ge 102 ] && echo "b.dat arrives with $v" >"$dir/Online/b.dat"
  [ -n "${2:-}" ] && head -c "$2" /dev/urandom >"$dir/data/big.dat"
  echo "V$v notes" >"$work/notes$v.txt"
  echo "[fixed] things of $v" >>"$work/notes$v.txt"
}

make_tree() {  # versions...
  tree=$work/tree
  for v in "$@"; do
    "$bin/tolmark-patchset" --version "$v" --tree "$tree" --files "$work/v$v" --notes "$work/notes$v.txt" \
      --sign-key "$src_dir/samples/signing/sample.key" "${publish_args[@]}" >/dev/null
  done
}

# A launcher with the publisher's key needs the signed version record even
# to start a current client: the tree publishing the client's version.
serve_published() {  # version
  make_version_files "$1"
  make_tree "$1"
  start_nginx "$tree"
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

run_text() { sed -n "s/^0*$1\t//p" "$src_dir/samples/gts/English/Run.tsv"; }
error_text() { sed -n "s/^$1\t//p" "$src_dir/samples/gts/ErrorText_Eng.tsv" | sed 's/\\\\/\\/g'; }

expect_status() { [ "$status" -eq "$1" ] || { cat "$work/out.txt" "$work/err.txt" >&2; fail "exit status $status, expected $1"; }; }
# The output without carriage returns (the Windows program writes CR LF).
output() { tr -d '\r' <"$work/out.txt"; }
expect_out() { [[ "$(output)" == *"$1"* ]] || { output >&2; fail "output lacks: $1"; }; }
expect_no_out() { [[ "$(output)" != *"$1"* ]] || fail "output has: $1"; }
expect_not_launched() { [ ! -e "$client/launched.txt" ] || fail "the client was started"; }
expect_launched_with_ticket() {
  # The shell starts the client without waiting for it under Wine.
  for _ in $(seq 100); do [ -s "$client/launched.txt" ] && break; sleep 0.05; done
  [ -s "$client/launched.txt" ] || fail "the client was not started"
  tr -d '\r' <"$client/launched.txt" | grep -qE '^ -AX:[0-9A-F]{28}$' || fail "bad parameters: $(cat "$client/launched.txt")"
}
# The line numbers of the status lines, which must rise.
expect_status_order() {
  local last=0 n
  for t in "$@"; do
    n=$(output | grep -nF -- "status: $t" | tail -1 | cut -d: -f1)
    [ -n "$n" ] && [ "$n" -gt "$last" ] || { cat "$work/out.txt" >&2; fail "status '$t' out of order"; }
    last=$n
  done
}
expect_same_files() {  # version folder
  (cd "$1" && find . -type f) | while read -r f; do
    cmp -s "$1/$f" "$client/$f" || fail "$f differs from $(basename "$1")"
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

# --- cases ---------------------------------------------------------------

case_up_to_date() {
  make_client 0 81 1001 101
  serve_published 101
  start_versiond "100, 101"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_out "status: $(run_text 61)"
  expect_no_out "status: $(run_text 16)"
  [ ! -e "$client/Temporary ZeruVoroz" ] || fail "a worker ran"
}

# A current client's start empties what an interrupted run left in the
# temporary folder; a client that cannot be started is not reported as started.
case_up_to_date_cleans_and_reports() {
  make_client 0 81 1001 101
  mkdir -p "$client/Temporary ZeruVoroz/data"
  head -c 100000 /dev/urandom >"$client/Temporary ZeruVoroz/data/big.dat.zip"
  echo x >"$client/Temporary ZeruVoroz/101"
  serve_published 101
  start_versiond "100, 101"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  [ -z "$(find "$client/Temporary ZeruVoroz" -type f)" ] || fail "the temporary folder was not emptied"
  rm "$client/Tolmark.exe" "$client/launched.txt"
  run_launcher
  expect_status 7
  expect_not_launched
}

case_outdated() {
  make_client 0 81 1001 100
  make_version_files 101
  make_version_files 102
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v102"
  expect_status_order "$(run_text 16)" "$(run_text 22)" "$(run_text 20)"
  expect_out "notice*: "$'\t\t\t\t\t'"V101 notes"
  [ -d "$client/Temporary ZeruVoroz" ] || fail "the temporary folder is gone"
  [ -z "$(ls -A "$client/Temporary ZeruVoroz")" ] || fail "the temporary folder was not emptied"
  grep -q "^GET /lists/102 " "$work/nginx/access.log" || fail "the list of 102 was not fetched"
}

case_old_version() {
  make_client 0 81 1001 90
  make_version_files 101
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  run_launcher
  expect_status 5
  [ "$(output | grep -cF '[message: Old Version]')" -eq 2 ] || fail "Old Version was not shown twice"
  expect_out "$(run_text 74)"
  expect_not_launched
  # With the key, "too old" is the signed record's to say: it alone is asked.
  local asked; asked=$(grep -o '^GET [^ ]*' "$work/nginx/access.log" | grep -v -e '^GET /lists/latest$' \
    -e '^GET /lists/root/' || true)
  [ -z "$asked" ] || fail "the patch server was asked for more than the record: $asked"
}

case_exit_during_download() {
  make_client 0 81 1001 100
  make_version_files 101 6000000
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local archive=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  (cd "$client" && exec "$bin/tolmark-launch" --answer yes --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 200); do
    [ -s "$archive" ] && [ "$(stat -c %s "$archive")" -gt 100000 ] && break
    sleep 0.05
  done
  [ -s "$archive" ] || { kill "$pid"; fail "the transfer did not begin"; }
  press_exit "$pid"
  expect_status 4
  expect_out "$(run_text 11)"
  expect_not_launched
  [ -s "$archive" ] || fail "the transfer file is gone"
  local kept; kept=$(stat -c %s "$archive")
  [ "$kept" -lt 6000000 ] || fail "the transfer was not stopped"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
  grep -q "big.dat.v101.zip range=bytes=$((kept - 8))-" "$work/nginx/access.log" || {
    cat "$work/nginx/access.log" >&2
    fail "the second run did not resume with a range request"
  }
}

# Four transfers at once, each on one connection of its own, stopped with
# Exit: every transfer ends and keeps its ".tmp"; the next run resumes each
# one with a single range request and patches the client.
case_parallel_stop_resume() {
  make_client 0 81 1001 100
  make_version_files 101 1500000
  for i in 1 2 3 4 5; do head -c 1500000 /dev/urandom >"$work/v101/data/big$i.dat"; done
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local temp=$client/Temporary\ ZeruVoroz/data
  (cd "$client" && exec $(launch_command) --answer yes --parallel 4 --version-port "$version_port" \
    >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 200); do
    [ "$(find "$temp" -name '*.tmp' -size +100k 2>/dev/null | wc -l)" -ge 3 ] && break
    sleep 0.05
  done
  press_exit "$pid"
  expect_status 4
  expect_not_launched
  local kept=()
  mapfile -t kept < <(find "$temp" -name '*.zip.tmp' -size +8c)
  [ "${#kept[@]}" -ge 3 ] || fail "only ${#kept[@]} transfer files were kept"
  # nginx logs a cut transfer once it notices the close, which a rate
  # limit can delay: wait for every kept one before the log is split.
  for f in "${kept[@]}"; do
    for _ in $(seq 100); do grep -q "$(basename "$f" .tmp) " "$work/nginx/access.log" && break; sleep 0.05; done
  done
  # The archives travel on the four transfer slots' connections; the chunk
  # indexes, fetched beside them, may take a few of their own.
  local conns; conns=$(grep -E '^GET /files/data/' "$work/nginx/access.log" |
    sed -n 's/.* conn=\([0-9]*\)$/\1/p' | sort -u | wc -l)
  [ "$conns" -le 4 ] || fail "$conns connections for 4 transfer slots"
  conns=$(grep -Ev '^GET /lists/(latest|root/)' "$work/nginx/access.log" |
    sed -n 's/.* conn=\([0-9]*\)$/\1/p' | sort -u | wc -l)
  [ "$conns" -le 8 ] || fail "$conns connections for 4 transfer slots and the fetches beside them"
  local first_run_requests; first_run_requests=$(wc -l <"$work/nginx/access.log")
  declare -A offsets
  for f in "${kept[@]}"; do offsets[$(basename "$f" .tmp)]=$(($(stat -c %s "$f") - 8)); done
  run_launcher --parallel 4
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
  local second; second=$(tail -n +$((first_run_requests + 1)) "$work/nginx/access.log")
  for name in "${!offsets[@]}"; do
    grep -q "$name range=bytes=${offsets[$name]}- status=206" <<<"$second" || {
      echo "$second" >&2
      fail "$name was not resumed from byte ${offsets[$name]}"
    }
    [ "$(grep -c "$name " <<<"$second")" -eq 1 ] || fail "$name was asked for more than once"
  done
  conns=$(grep -Ev '^GET /lists/(latest|root/)' <<<"$second" | sed -n 's/.* conn=\([0-9]*\)$/\1/p' | sort -u | wc -l)
  [ "$conns" -le 4 ] || fail "$conns connections for 4 transfer slots on the second run"
}

# The console's output on a pipe is text of the run's code page: no stray
# bytes before the version client's diagnostics (here a refused connection,
# then the query's send). The download step is a line per file done and a
# summary, not a line per block, with four transfers at once and with one.
case_console_text() {
  make_client 0 81 1001 101
  dead_port
  run_launcher
  expect_status 2
  expect_out "connect() failed : "
  iconv -f UTF-8 -t UTF-8 "$work/out.txt" >/dev/null || fail "not UTF-8 with the version server down: $(od -c "$work/out.txt" | head)"
  make_version_files 101 8000000
  for i in 1 2 3; do head -c 8000000 /dev/urandom >"$work/v101/data/big$i.dat"; done
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  local slots lines
  for slots in 4 1; do
    rm -rf "$client"
    make_client 0 81 1001 100
    run_launcher --parallel "$slots"
    expect_status 0
    expect_launched_with_ticket
    expect_same_files "$work/v101"
    expect_out "Send 1 bytes"
    iconv -f UTF-8 -t UTF-8 "$work/out.txt" >/dev/null || fail "not UTF-8: $(od -c "$work/out.txt" | head)"
    # A carriage return only ends a line here (the Windows program's CR LF).
    [ "$(LC_ALL=C grep -c $'\r.' "$work/out.txt" || true)" -eq 0 ] || fail "a pipe got a line rewritten in place"
    lines=$(output | wc -l)
    [ "$lines" -le 60 ] || { output >&2; fail "$lines lines for 32 MB with $slots transfers"; }
    # Six files: the four large ones, a.dat and the version file.
    [ "$(output | grep -cE '^download: [1-6] of 6 files done, ')" -eq 6 ] || { output >&2; fail "not a line per file with $slots transfers"; }
    for n in 1 2 3 4 5 6; do
      [ "$(output | grep -c "^download: $n of 6 files done, ")" -eq 1 ] || fail "file $n of 6 was not told once"
    done
    output | grep '^download: ' | tail -1 | grep -qE '^download: 6 files, 30\.5 MiB in [0-9]+:[0-9]{2}' ||
      { output >&2; fail "the summary is not the step's last line"; }
    [ "$(output | grep -c '^download: 6 files, ')" -eq 1 ] || fail "more than one summary"
  done
}

case_exit_answered_no() {
  make_client 0 81 1001 100
  make_version_files 101 2000000
  make_tree 101
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local archive=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  (cd "$client" && exec "$bin/tolmark-launch" --answer no --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 200); do
    [ -s "$archive" ] && break
    sleep 0.05
  done
  [ -s "$archive" ] || { kill "$pid"; fail "the transfer did not begin"; }
  press_exit "$pid"
  expect_status 0
  expect_out "$(run_text 11)"
  expect_launched_with_ticket
  expect_same_files "$work/v101"
}

case_missing_gts() {
  make_client 0 81 1001 101
  rm "$client/System.gts"
  run_launcher
  expect_status 1
  expect_out "[message: Tolmark(Brelinvar)]"
  expect_out $'Starting Error [002]\n\n  Fail to Load < System.gts > Files!'
  expect_not_launched
}

case_bad_service_file() {
  make_client 0 81 1001 101
  { le32 999; le32 0; le32 81; le32 1001; } >"$client/Online/ntn.con"
  run_launcher
  expect_status 1
  expect_out "ET_FAIL_TO_LOAD_NTN"
  expect_out "$(error_text ET_FAIL_TO_LOAD_NTN)"
}

case_no_settings_row() {
  make_client 0 82 999 101
  run_launcher
  expect_status 1
  expect_out "ET_FAIL_TO_SET_SETTINGS"
  expect_out "$(error_text ET_FAIL_TO_SET_SETTINGS)"
}

case_version_server_down() {
  make_client 0 81 1001 101
  dead_port
  run_launcher
  expect_status 2
  expect_out "$(run_text 7)"
  expect_not_launched
}

case_notice_region() {
  make_client 1 852 101 101
  serve_published 101
  start_versiond "100, 101"
  run_launcher --answer yes
  expect_status 0
  expect_out "notice page: $(run_text 35)"
  expect_out "region: Hong Kong Test (type 101)"
  expect_launched_with_ticket
  cmp -s "$client/Online/ntn.con" <({ le32 1001; le32 1; le32 852; le32 101; }) || fail "ntn.con was not rewritten"
  # Declined, the notice page closes the launcher without a query.
  rm "$client/launched.txt"
  run_launcher
  expect_status 6
  expect_not_launched
  expect_no_out "status: $(run_text 60)"
}

# A System.gcs whose Japanese row asks for the command-line key (SVSetting 8).
make_key_client() {
  make_client 0 81 1001 101
  local stage=$work/gcs
  mkdir -p "$stage"
  awk -F'\t' 'BEGIN { OFS = "\t" } $1 == "JPN_LIVE" { $11 = "0x8" } { print }' \
    "$src_dir/samples/gcs/SettingList.tsv" >"$work/SettingList.tsv"
  "$bin/tolmark-pack" table "$work/SettingList.tsv" "$stage/SettingList.dat" >/dev/null
  local key; key=$(sed -n 's/^gcs_key *= *//p' "$src_dir/deploy/deployment.ini")
  "$bin/tolmark-pack" pack "$stage" "$client/System.gcs" --method zlib --key "$key" >/dev/null
}

case_key_missing() {
  make_key_client
  start_versiond "100, 101"
  run_launcher
  expect_status 1
  expect_no_out "[message:"
  grep -qF "http://www.example.com/tolmark/jp/" "$work/err.txt" || fail "the return page was not opened"
  expect_not_launched
}

case_key_one_word() {
  make_key_client
  serve_published 101
  start_versiond "100, 101"
  run_launcher word
  expect_status 1
  expect_out "[message: tolmark-launch]"$'\n'"Key is empty."
  grep -qF "http://www.example.com/tolmark/jp/" "$work/err.txt" || fail "the return page was not opened"
  run_launcher $'word\tkey'
  expect_status 0
  expect_launched_with_ticket
}

# --- repair ----------------------------------------------------------------

# A client patched to 102, then damaged: a changed, a missing and a truncated
# file, beside a file of the player's own.
make_damaged_client() {
  make_client 0 81 1001 102
  make_version_files 101 300000
  make_version_files 102 300000
  make_tree 101 102
  cp -r "$work/v102/." "$client/"
  echo "changed by a mod" >"$client/data/a.dat"
  rm "$client/Online/b.dat"
  truncate -s 1000 "$client/data/big.dat"
  echo "the player's own" >"$client/data/my-notes.txt"
  start_nginx "$tree"
  start_versiond "100, 101, 102"
}

expect_only_fetched() {  # archives...
  local got; got=$(grep -o '^GET /files/[^ ]*' "$work/nginx/access.log" | sort | tr '\n' ' ')
  local want; want=$(printf 'GET /files/%s\n' "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "fetched: $got, expected: $want"
}

case_repair() {
  make_damaged_client
  run_launcher --repair
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v102"
  [ "$(cat "$client/data/my-notes.txt")" = "the player's own" ] || fail "the player's file was touched"
  expect_only_fetched data/a.dat.v102.zip Online/b.dat.v102.zip data/big.dat.v102.zip Online/vsn.dat.v102.zip
  for f in 'data\a.dat' 'Online\b.dat' 'data\big.dat'; do
    grep -qxF "repaired: $f" "$work/err.txt" || fail "not reported: $f"
  done
  expect_out "status: Repair finished. Files restored: 3"
  # Nothing damaged: nothing but the version file is fetched.
  : >"$work/nginx/access.log"
  rm "$client/launched.txt"
  run_launcher --repair
  expect_status 0
  expect_out "status: Repair finished. Every game file was intact."
  expect_only_fetched Online/vsn.dat.v102.zip
}

# A version file that cannot be believed: random bytes that read as a
# version beyond the signed newest are refused like a record that would
# take the client back (the two cannot be told apart, and a client is never
# taken back); a cut file, which names no version at all, leads to a repair.
case_implausible_version() {
  make_damaged_client
  printf '\x12\x9a\x77\x9f' >"$client/Online/vsn.dat"
  run_launcher
  expect_status 8
  expect_not_launched
  grep -q "below the installed version" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  printf '\x12\x9a' >"$client/Online/vsn.dat"
  run_launcher
  expect_status 0
  expect_out "status: Repair finished. Files restored: 3"
  expect_same_files "$work/v102"
}

# --- tampered patch trees ------------------------------------------------
# Each case publishes 101 and 102 signed, tampers with the served tree, and
# expects the launcher to refuse with one message: the client keeps its
# version file and every file, the reason goes to standard error, and a
# rerun against the honest tree patches.

. "$src_dir/tests/e2e/tamper.sh"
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

case_tampered() {
  prepare_tampered "${case_name#tampered-}"
  run_launcher
  expect_status 3
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_out "$unverified_text"
  grep -q "verification failed" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  cp "$work/out.txt" "$work/refused-out.txt"
  cp "$work/err.txt" "$work/refused-err.txt"
  expect_not_launched
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
  # The honest tree, served from the same place, patches.
  restore_honest_tree
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v102"
  [ -f "$client/keep.dat" ] || fail "the player's own file is gone"
}

# A publisher's history (b changes, goes, comes back; c arrives), published
# with tolmark-patchset version after version, and clients of every earlier
# version patched by the launcher: each ends exactly at the newest version,
# the player's own files untouched.
history_files() {  # version
  local v=$1 dir=$work/h$1
  mkdir -p "$dir/Online" "$dir/sub"
  echo "a stays" >"$dir/a.dat"
  case $v in
    100) echo b1 >"$dir/b.dat" ;;
    101) echo b2 >"$dir/b.dat" ;;
    103 | 104) echo b3 >"$dir/b.dat" ;;
  esac
  [ "$v" -lt 104 ] || echo "c arrives" >"$dir/sub/c.dat"
  [ "$v" -ne 101 ] || echo "only in 101" >"$dir/Online/brief.dat"
}
publish_history() {  # versions...
  tree=$work/tree
  for v in "$@"; do
    history_files "$v"
    "$bin/tolmark-patchset" --version "$v" --tree "$tree" --files "$work/h$v" --previous "$work/h$((v - 1))" \
      --sign-key "$src_dir/samples/signing/sample.key" >/dev/null || fail "publishing $v failed"
  done
}
patch_from() {  # client version, newest version
  rm -rf "$work/client"
  make_client 0 81 1001 "$1"
  cp -r "$work/h$1/." "$client/"
  echo mine >"$client/mine.cfg"
  mkdir -p "$client/sub"
  echo mine >"$client/sub/mine.sav"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_no_out "[message:"
  expect_same_files "$work/h$2"
  cmp -s "$client/Online/vsn.dat" <(version_file "$2") || fail "from $1: vsn.dat is not $2's"
  (cd "$client" && find . -type f ! -path './Temporary ZeruVoroz/*' ! -name System.gts ! -name System.gcs \
    ! -name Tolmark.exe ! -name launched.txt ! -name 'mine.*' ! -path ./Online/ntn.con ! -path ./Online/vsn.dat \
    ! -path ./Online/trust.dat ! -path './Online/trust.known/*') |
    while read -r f; do [ -e "$work/h$2/$f" ] || fail "from $1 to $2: $f is left over"; done
  [ "$(cat "$client/mine.cfg")$(cat "$client/sub/mine.sav")" = minemine ] || fail "from $1: the player's files changed"
}

case_history() {
  history_files 100
  publish_history 101 102
  start_nginx "$work/tree"
  start_versiond "100, 101, 102"
  # b1 -> b2 -> removed: a player at 100 does not get b back from 101's row.
  patch_from 100 102
  patch_from 101 102
  publish_history 103 104
  start_versiond "100, 101, 102, 103, 104"
  # b removed -> re-added -> kept: a player at 103 keeps b.
  for from in 100 101 102 103; do patch_from "$from" 104; done
}

# Names the lists cannot carry or the launcher's path rule refuses (a device,
# its trust state) are refused, naming the file; nothing is published.
case_refused_names() {
  for name in "patch;1.dat" "notes#2.txt" "data/vsn.dat" "data/aux.dat" "com1.txt" "Online/trust.dat"; do
    rm -rf "$work/v1" "$work/tree"
    mkdir -p "$(dirname "$work/v1/$name")"
    echo x >"$work/v1/$name"
    set +e
    "$bin/tolmark-patchset" --version 1 --tree "$work/tree" --files "$work/v1" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    set -e
    [ "$status" -ne 0 ] || fail "$name was published"
    grep -qF "\"$name\"" "$work/err.txt" || fail "the message does not name $name: $(cat "$work/err.txt")"
    [ ! -e "$work/tree/lists/1" ] || fail "a list was written for $name"
  done
}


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
