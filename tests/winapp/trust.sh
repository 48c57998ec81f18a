# The signed version record and stolen keys as run.exe's window shows them
# (sourced by winapp.sh, which defines the driver's helpers).

# The signed version record under WinINet (the shared scenarios of
# trust_scenarios.sh and trust-freeze aside): a record that never ends is
# refused with one box.
case_trust_endless() {
  make_version_files 101
  make_client 0 81 1001 100
  make_tree 101
  start_nginx "$tree"
  start_fault_server
  nginx_port="$fault_port/endless-1000000000" start_versiond "100, 101"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
}

# --- stolen keys, as run.exe meets them (the native attack cases have the
# whole table; stored-root and ff-sequence are shared scenarios) ---------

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
