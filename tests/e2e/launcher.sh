# The launcher's own cases beyond the shared scenarios (sourced by e2e.sh,
# which defines the helpers): an old client, the exit answers, the console's
# text, a bad service file or settings row, the command-line key, repair, a
# publisher's history and the names a publication refuses.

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
