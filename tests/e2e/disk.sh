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

. "$src_dir/scripts/lib/small-drive.sh"
patch_reference_client() {
  run_launcher
  expect_status 0
  expect_launched_with_ticket
}

expect_version() {  # version
  cmp -s "$client/Online/vsn.dat" <(version_file "$1") || fail "the client is not at version $1"
}
expect_one_message() {  # text
  [ "$(output | grep -c '^\[message:')" -eq 1 ] || { output >&2; fail "not exactly one message"; }
  expect_out "$1"
}
# The launcher in the background, the drive filled by $1 once the file $2
# takes more than $3 KiB of it; $status gets the exit status.
run_filling_at() {  # fill-command file KiB
  # shellcheck disable=SC2046
  (cd "$client" && exec $(launch_command) --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  fill_when_larger "$pid" "$@"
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

# About 1.4 MB of new chunks in one pack range, coming at 400 KB/s; when
# some 270 KB of the patch are still to come, the drive is filled. The
# build stops with the drive named and the archive is not fetched in its
# place; the rerun keeps the chunks written and fetches the rest. (A fill
# at the build's very start would keep nothing, and the chunk it was
# receiving alone would be more than a tenth of a small patch.)
case_disk_chunks_fill() {
  small_client_drive 16384
  make_pak_version 102 -
  make_pak_version 103 102 1200000:1300000:insert 2800000:40000
  make_tree 102 103
  make_client 0 81 1001 102
  cp -r "$work/v102/." "$client/"
  measure_one_patch "100, 102, 103"
  start_nginx "$tree" "limit_rate 400k;"
  start_versiond "100, 102, 103"
  # The built file is as long as pak.dat from the start; it takes room as
  # chunks go in: at most 1.2 MB copied from the local pak.dat before the
  # insertion, then the fetched ones, whose bytes an uninterrupted patch fetched.
  run_filling_at fill_drive "$client/Temporary ZeruVoroz/data/pak.dat" $(((1200000 + one_patch - 270000) >> 10))
  expect_status 3
  expect_one_message "$disk_full_text"
  grep -q "cannot build pak.dat: " "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  expect_not_launched
  expect_version 102
  free_drive
  # nginx logs the cut range once it finds the connection gone, at its next
  # paced send: its bytes count as the first run's.
  for _ in $(seq 100); do
    [ "$(pack_requests)" -ge 1 ] && break
    sleep 0.05
  done
  local first_run; first_run=$(fetched_bytes)
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v103"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "the rerun fetched pak.dat whole"
  [ "$(pack_bytes)" -lt 400000 ] || fail "the rerun fetched $(pack_bytes) bytes of packs"
  expect_fetched_within_one_patch $((first_run + $(fetched_bytes)))
}

# A 4 MB archive coming at 1 MB/s; once 300 KB of it are in, the drive is
# filled. The download stops with the drive named and keeps what it
# received: the rerun asks only for the rest.
case_disk_download_fill() {
  small_client_drive 16384
  make_client 0 81 1001 100
  make_version_files 101 4000000
  make_tree 101
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local transfer=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  run_filling_at fill_drive "$transfer" 300
  expect_status 3
  expect_one_message "$disk_full_text"
  expect_not_launched
  expect_version 100
  [ -s "$transfer" ] || fail "the part received is gone"
  local kept; kept=$(stat -c %s "$transfer")
  [ "$kept" -lt 4000000 ] || fail "the transfer was not stopped by the full drive"
  free_drive
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
  expect_big_dat_resumed "$kept"
  expect_fetched_within_one_patch "$(files_bytes "$work/nginx/access.log")"
}

# 24 MiB that pack into an archive of about 200 KB: the free-space check
# (room for 28 MiB) passes, then while the archive comes slowly another
# program leaves the drive 4 MiB. Every archive arrives whole; unpacking
# meets the full drive and says so, and the rerun unpacks the archives kept.
case_disk_extract_fill() {
  small_client_drive 65536
  make_client 0 81 1001 100
  publish_packed_map
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 100k;"
  start_versiond "100, 101"
  resize_drive $((28 << 10))
  local temp=$client/Temporary\ ZeruVoroz/data
  run_filling_at "fill_drive_leaving 4096" "$temp/map.dat.v101.zip.tmp" 20
  expect_status 3
  expect_one_message "$disk_full_text"
  expect_not_launched
  expect_version 100
  [ -s "$temp/map.dat.v101.zip" ] || fail "the archive of map.dat was not kept: $(ls -l "$temp")"
  free_drive
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
  local log=$work/nginx/access.log
  [ "$(grep -c '^GET /files/data/map\.dat\.v101\.zip ' "$log")" -eq 1 ] || fail "map.dat's archive was fetched again"
  expect_fetched_within_one_patch "$(files_bytes "$log")"
}
