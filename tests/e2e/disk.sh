# The drive of the client filling up (sourced by e2e.sh, which defines the
# helpers). The client folder is a small tmpfs mounted for the case, which
# needs root; where none can be mounted the case is skipped (status 77).
#   disk-full-start    the drive full before the run: the launcher's own message, not the server's
#   disk-small-files   many 1 KiB files on 4 KiB clusters: refused before anything is fetched
#   disk-chunks-fill   the drive filling while a file is built from chunks: stopped, not fetched whole
#   disk-download-fill the drive filling while an archive downloads: the part received is resumed
#   disk-extract-fill  the drive filling before a large file is unpacked: the archives are kept
# After each, the space freed, a rerun patches the client; where the drive
# filled mid-way, both runs together fetch at most a tenth more than one
# uninterrupted patch.

disk_full_text="Tolmark cannot save its files because the disk is full."
space_text="There is not enough free disk space for the patch."

# A tmpfs of $1 KiB as the client folder, unmounted when the case ends.
small_client_drive() {  # KiB
  client=$work/client
  mkdir -p "$client"
  if ! mount -t tmpfs -o "size=${1}k,mode=0755" tmpfs "$client" 2>/dev/null; then
    echo "SKIP [$case_name]: no tmpfs can be mounted here"
    exit 77
  fi
  trap 'stop_started; umount -l "$client" 2>/dev/null || true' EXIT
}
# The drive's size: what it holds now and $1 KiB more.
resize_drive() {  # free KiB
  local used; used=$(df -k --output=used "$client" | tail -1 | tr -d ' ')
  mount -o "remount,size=$((used + $1))k" "$client"
}
fill_drive() { head -c 1G /dev/zero >"$client/filler" 2>/dev/null || true; }
# Another program's file leaving $1 KiB of the drive free.
fill_drive_leaving() {  # free KiB
  local avail; avail=$(df -k --output=avail "$client" | tail -1 | tr -d ' ')
  [ "$avail" -gt "$1" ] || fail "only $avail KiB free, $1 KiB to be left"
  head -c $(((avail - $1) * 1024)) /dev/zero >"$client/filler"
}
free_drive() { rm -f "$client/filler"; }

expect_version() {  # version
  cmp -s "$client/Online/vsn.dat" <(version_file "$1") || fail "the client is not at version $1"
}
expect_one_message() {  # text
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_out "$1"
}
# Bytes of /files/ in an nginx access log.
files_bytes() { awk '/^GET \/files\// { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$1"; }

# one_patch: the bytes of /files/ that an uninterrupted patch of the tree
# fetches, measured on a copy of the client as it is now, patched on the
# ordinary disk against servers of its own without a rate limit. Called
# before the case starts its servers.
measure_one_patch() {  # versions
  local nginx_state=$work/reference-nginx case_client=$client
  rm -rf "$work/reference"
  cp -a "$client" "$work/reference"
  client=$work/reference
  start_nginx "$tree"
  start_versiond "$1"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  one_patch=$(files_bytes "$nginx_state/access.log")
  stop_started
  pids=()
  client=$case_client
  [ "$one_patch" -gt 0 ] || fail "the uninterrupted patch fetched nothing"
}
expect_fetched_within_one_patch() {  # bytes fetched over both runs
  [ $(($1 * 10)) -le $((one_patch * 11)) ] || {
    cat "$work/nginx/access.log" >&2
    fail "both runs fetched $1 bytes, one uninterrupted patch $one_patch"
  }
}

# The launcher in the background, its exit status in $status once the
# drive was filled by $1 when the file $2 has more than $3 bytes.
run_filling_at() {  # fill-command file bytes
  # shellcheck disable=SC2046
  (cd "$client" && exec $(launch_command) --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 300); do
    [ -s "$2" ] && [ "$(stat -c %s "$2")" -gt "$3" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$2" ] && [ "$(stat -c %s "$2")" -gt "$3" ] || {
    kill "$pid" 2>/dev/null || true
    fail "$(basename "$2") did not reach $3 bytes: $(cat "$work/err.txt")"
  }
  $1
  set +e
  wait "$pid"
  status=$?
  set -e
}

expect_fetched_nothing() {
  if grep -q '^GET /files/' "$work/nginx/access.log"; then fail "archives were fetched"; fi
}

case_disk_full_start() {
  small_client_drive 4096
  make_client 0 81 1001 100
  make_version_files 101 200000
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  fill_drive
  run_launcher
  expect_status 8
  expect_one_message "$disk_full_text"
  expect_no_out "version record could not be trusted"
  grep -q "cannot be stored in .* (the disk is full)" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  expect_not_launched
  expect_version 100
  expect_fetched_nothing
  free_drive
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
}

# 300 files of 1 KiB: 0.6 MB of bytes with their archives, 2.4 MB of 4 KiB
# clusters; the drive has 1.2 MB free.
case_disk_small_files() {
  small_client_drive 8192
  make_client 0 81 1001 100
  make_version_files 101
  for i in $(seq 300); do head -c 1024 /dev/urandom >"$work/v101/data/small$i.dat"; done
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  resize_drive 1200
  run_launcher
  expect_status 3
  expect_one_message "$space_text"
  expect_not_launched
  expect_version 100
  expect_fetched_nothing
  resize_drive 8192
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
}

# The pack ranges come slowly; once the built file has begun, the drive is
# filled. The build stops with the drive named and the archive is not
# fetched in its place; the rerun keeps the chunks written and finishes.
case_disk_chunks_fill() {
  small_client_drive 16384
  make_pak_version 102 -
  make_pak_version 103 102 1200000:60000:insert 2400000:40000
  make_tree 102 103
  start_nginx "$tree" "limit_rate 20k;"
  start_versiond "100, 102, 103"
  make_client 0 81 1001 102
  cp -r "$work/v102/." "$client/"
  local built=$client/Temporary\ ZeruVoroz/data/pak.dat
  # shellcheck disable=SC2046
  (cd "$client" && exec $(launch_command) --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 200); do
    [ -e "$built" ] && [ "$(du -k "$built" | cut -f1)" -gt 0 ] && break
    sleep 0.05
  done
  [ -e "$built" ] || { kill "$pid"; fail "no file was built from chunks: $(cat "$work/err.txt")"; }
  fill_drive
  set +e
  wait "$pid"
  status=$?
  set -e
  expect_status 3
  expect_one_message "$disk_full_text"
  grep -q "cannot build pak.dat: " "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  expect_not_launched
  expect_version 102
  free_drive
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v103"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "the rerun fetched pak.dat whole"
  [ "$(pack_bytes)" -lt 400000 ] || fail "the rerun fetched $(pack_bytes) bytes of packs"
}
