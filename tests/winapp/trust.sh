# The signed version record and stolen keys as run.exe's window shows them
# (sourced by winapp.sh, which defines the driver's helpers).

# The signed version record under WinINet (a version server frozen below
# it: trust-freeze, a shared scenario): a record that would take a client
# at 103 back to 102, and one that never ends, are refused with one box.
untrusted_box="The patch server's version record could not be trusted, so nothing was installed."$'\n'"Please try again later."

case_trust_rollback() {
  for v in 101 102; do make_version_files "$v"; done
  make_client 0 81 1001 103
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
  cmp -s "$client/Online/vsn.dat" <(version_file 103) || fail "vsn.dat changed"
}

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
# whole table; these are the ones a player sees in the window) -----------

# run.exe started and left to patch or not as it will, until it starts
# the client and closes.
run_to_launch() {
  start_run
  expect_launched_with_ticket
  wait_run
  expect_gone
  rm -f "$client/launched.txt"
}

case_attack_stored_root() {
  make_version_files 101
  make_client 0 81 1001 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  "$bin/tolmark-patchset" keygen --secret "$work/evil.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/evil-root" --version 1000 --root-key "$work/evil.key" \
    --release-key "$work/evil.key" --timestamp-key "$work/evil.key" >/dev/null
  { cat "$work/evil-root"; body_of "$work/evil-root" | "$bin/tolmark-sign-text" "$work/evil.key" | grep '^signature'; } \
    >"$client/Online/trust.root"
  start_run
  expect_box "Tolmark(Brelinvar) Patch" "$untrusted_box"
  expect_gone
  wait_run
  expect_not_launched
  [ ! -e "$client/data/a.dat" ] || fail "a file was installed"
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

# A stolen timestamp key signs sequence 2^63-1: the publisher's next record
# is refused (the verified 102 plays), until the timestamp key is rotated.
case_attack_ff_sequence() {
  for v in 101 102 103; do make_version_files "$v"; done
  make_client 0 81 1001 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  cp "$tree/lists/latest" "$work/honest"
  body_of "$work/honest" | sed 's/^sequence\t.*/sequence\t9223372036854775807/' |
    "$bin/tolmark-sign-text" "$sample_key" >"$tree/lists/latest"
  run_to_launch
  expect_same_files "$work/v102"
  cp "$work/honest" "$tree/lists/latest"
  make_tree 103
  run_to_launch
  cmp -s "$client/Online/vsn.dat" <(version_file 102) || fail "103 was installed before the rotation"
  local keys=$src_dir/samples/signing
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/root2" --version 2 --root-key "$keys/root-1.key" \
    --root-key "$keys/root-2.key" --root-key "$keys/root-3.key" --root-threshold 2 --release-key "$sample_key" \
    --timestamp-key "$work/timestamp-2.key" >/dev/null
  for s in root-1 root-3; do
    "$bin/tolmark-patchset" root-sign --file "$work/root2" --sign-key "$keys/$s.key" >/dev/null
  done
  "$bin/tolmark-patchset" rotate --tree "$tree" --root "$work/root2" --timestamp-key "$work/timestamp-2.key" \
    >/dev/null || fail "rotate failed"
  run_to_launch
  expect_same_files "$work/v103"
}
