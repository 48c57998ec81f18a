# The signed version record as run.exe's window shows it (sourced by
# winapp.sh, which defines the driver's helpers): the case of its own; the
# console launcher's trust and attack cases have the whole table, and those
# both launchers go through are in tests/e2e/trust_scenarios.sh.

# run.exe started and left to patch or not as it will, until it starts
# the client and closes.
run_to_launch() {
  start_run
  expect_launched_with_ticket
  wait_run
  expect_gone
  rm -f "$client/launched.txt"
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
