# run.exe on a client drive that fills up (sourced by winapp.sh, which
# defines the driver's helpers).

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
