# The client's drive filling up while a patch runs, the scenarios every
# driver goes through (sourced by scenarios.sh). The client folder is a
# small tmpfs mounted for the case (root only: where none can be mounted
# the case is skipped), with drive_room KiB more where the launcher itself
# is kept in the client folder. The drive fills from outside during a
# download, before an unpacking and during a chunk build: one message
# names the full drive, the client keeps its version and is not started,
# and once the space is freed the rerun patches, fetching in both runs at
# most a tenth more than an uninterrupted patch.
#   disk-download-fill  the part of the archive received is resumed
#   disk-extract-fill   the archives received are kept and unpacked by the rerun
#   disk-chunks-fill    the build stops, the file is not fetched whole in its place
# Beside the hooks of scenarios.sh, a driver defines:
#   launch_filling_at FILL FILE KIB  launches the launcher, and runs FILL once
#                                    FILE takes more than KIB of the drive
#   expect_refused_for_full_drive VERSION
#                                    the one message naming the full drive came,
#                                    the client was not started and is at VERSION

. "$src_dir/scripts/lib/small-drive.sh"
patch_reference_client() {
  launch
  expect_started
}

# A 4 MB archive coming at 1 MB/s; once 300 KB of it are in, the drive is
# filled. The download stops with the drive named and keeps what it
# received: the rerun asks only for the rest.
case_disk_download_fill() {
  small_client_drive $((16384 + ${drive_room:-0}))
  make_client 0 81 1001 100
  make_version_files 101 4000000
  make_tree 101
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 1m;"
  start_versiond "100, 101"
  local transfer=$client/Temporary\ ZeruVoroz/data/big.dat.v101.zip.tmp
  launch_filling_at fill_drive "$transfer" 300
  expect_refused_for_full_drive 100
  [ -s "$transfer" ] || fail "the part received is gone"
  local kept; kept=$(stat -c %s "$transfer")
  [ "$kept" -lt 4000000 ] || fail "the transfer was not stopped by the full drive"
  free_drive
  launch
  expect_started
  expect_same_files "$work/v101"
  expect_big_dat_resumed "$kept"
  expect_fetched_within_one_patch "$(files_bytes "$work/nginx/access.log")"
}

# 24 MiB that pack into an archive of about 200 KB: the free-space check
# (room for 28 MiB) passes, then while the archive comes slowly another
# program leaves the drive 4 MiB. Every archive arrives whole; unpacking
# meets the full drive and says so, and the rerun unpacks the archives kept.
case_disk_extract_fill() {
  small_client_drive $((65536 + ${drive_room:-0}))
  make_client 0 81 1001 100
  publish_packed_map
  measure_one_patch "100, 101"
  start_nginx "$tree" "limit_rate 100k;"
  start_versiond "100, 101"
  resize_drive $((28 << 10))
  local temp=$client/Temporary\ ZeruVoroz/data
  launch_filling_at "fill_drive_leaving 4096" "$temp/map.dat.v101.zip.tmp" 20
  expect_refused_for_full_drive 100
  [ -s "$temp/map.dat.v101.zip" ] || fail "the archive of map.dat was not kept: $(ls -l "$temp")"
  free_drive
  launch
  expect_started
  expect_same_files "$work/v101"
  local log=$work/nginx/access.log
  [ "$(grep -c '^GET /files/data/map\.dat\.v101\.zip ' "$log")" -eq 1 ] || fail "map.dat's archive was fetched again"
  expect_fetched_within_one_patch "$(files_bytes "$log")"
}

# About 1.4 MB of new chunks in one pack range, coming at 400 KB/s; when
# some 270 KB of the patch are still to come, the drive is filled. The
# build stops with the drive named and the archive is not fetched in its
# place; the rerun keeps the chunks written and fetches the rest. (A fill
# at the build's very start would keep nothing, and the chunk it was
# receiving alone would be more than a tenth of a small patch.)
case_disk_chunks_fill() {
  small_client_drive $((16384 + ${drive_room:-0}))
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
  launch_filling_at fill_drive "$client/Temporary ZeruVoroz/data/pak.dat" $(((1200000 + one_patch - 270000) >> 10))
  expect_refused_for_full_drive 102
  expect_reason "cannot build pak.dat: "
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  free_drive
  # nginx logs the cut range once it finds the connection gone, at its next
  # paced send: its bytes count as the first run's.
  for _ in $(seq 100); do
    [ "$(pack_requests)" -ge 1 ] && break
    sleep 0.05
  done
  local first_run; first_run=$(fetched_bytes)
  : >"$work/nginx/access.log"
  launch
  expect_started
  expect_same_files "$work/v103"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "the rerun fetched pak.dat whole"
  [ "$(pack_bytes)" -lt 400000 ] || fail "the rerun fetched $(pack_bytes) bytes of packs"
  expect_fetched_within_one_patch $((first_run + $(fetched_bytes)))
}
