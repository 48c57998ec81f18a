# The drive of the client filling up (sourced by e2e.sh, which defines the
# helpers), the console launcher's own cases; those every driver goes
# through are in disk_scenarios.sh. The client folder is a small tmpfs
# mounted for the case, which needs root; where none can be mounted the case
# is skipped (status 77).
#   disk-full-start    the drive full before the run: the launcher's own message, not the server's
#   disk-small-files   many 1 KiB files on 4 KiB clusters: refused before anything is fetched
# After each, the space freed, a rerun patches the client.

space_text="There is not enough free disk space for the patch."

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
  expect_only_message "$disk_full_text"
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
  expect_only_message "$space_text"
  expect_not_launched
  expect_version 100
  expect_fetched_nothing
  resize_drive 8192
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v101"
}
