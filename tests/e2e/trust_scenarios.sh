# The signed version record attacked, the scenarios every driver goes
# through (sourced by scenarios.sh), and the helpers the console launcher's
# trust and attack cases share with them.
#   trust-rollback      validly signed records that would take the newest back
#   trust-endless       a record and archives that never end
#   attack-stored-root  a trust.root the chain from the built-in root does not reach
#   attack-ff-sequence  sequence 2^63-1, then the timestamp key rotated
# Beside the hooks of scenarios.sh, a driver defines:
#   expect_refused REASON          the record was refused: one message said so,
#                                  the client was neither started nor changed
#                                  (client_sums); REASON names why
#   expect_played_unverified REASON
#                                  no update could be checked, and the client
#                                  was started unchanged without a message
#                                  (its mark cleared for the next run); REASON
#                                  names why
#   endless_archives                a run served archives that never end keeps
#                                  no more of each than its signed size and a
#                                  byte (where the launcher can be held to one
#                                  transfer at a time)

honest=$work/honest-latest

# The client at $1 holding the files of that version (100: only its version file).
trusted_client() {  # version
  make_client 0 81 1001 "$1"
  [ -d "$work/v$1" ] && cp -r "$work/v$1/." "$client/"
  client_sums=$(client_checksums)
}

refresh_record() {  # tree, extra refresh arguments...
  local t=$1
  shift
  "$bin/tolmark-patchset" refresh --tree "$t" --sign-key "$sample_key" "$@" >/dev/null || fail "refresh failed"
}

sign_with() { "$bin/tolmark-sign-text" "$1"; }

# Keeps the publisher's record aside, and serves a record forged from it
# by the sed expressions, signed with the sample key (root 1's timestamp key).
serve_forged_record() {  # sed expressions...
  cp "$tree/lists/latest" "$honest"
  body_of "$honest" | sed "$@" | sign_with "$sample_key" >"$tree/lists/latest"
}
restore_honest_record() { cp "$honest" "$tree/lists/latest"; }

# Root of trust version $1 with the sample root keys (two must sign), the
# sample key for manifests and $2 for the record, signed by the sample root
# keys named after it; written to $work/root$1.
make_root() {  # version timestamp-key signers...
  local v=$1 ts=$2 keys=$src_dir/samples/signing
  shift 2
  "$bin/tolmark-patchset" root-make --out "$work/root$v" --version "$v" --root-key "$keys/root-1.key" \
    --root-key "$keys/root-2.key" --root-key "$keys/root-3.key" --root-threshold 2 --release-key "$sample_key" \
    --timestamp-key "$ts" >/dev/null || fail "root-make failed"
  # Signed as the key holders could sign any text: the tool's own root-sign
  # refuses some of the roots these cases need.
  local body; body=$(cat "$work/root$v")
  for signer in "$@"; do
    printf '%s\n' "$body" | "$bin/tolmark-sign-text" "$keys/$signer.key" | grep '^signature' >>"$work/root$v"
  done
}

# A new timestamp key handed the record by root 2, published with rotate.
rotate_timestamp_key() {
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  make_root 2 "$work/timestamp-2.key" root-1 root-3
  "$bin/tolmark-patchset" rotate --tree "$tree" --root "$work/root2" --timestamp-key "$work/timestamp-2.key" \
    >/dev/null || fail "rotate failed"
}

# Records signed with the right key that would take the newest version back:
# the same sequence with other bytes, a higher sequence naming 102 after 103,
# and, with nothing stored, a newest below the installed client.
case_trust_rollback() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 100
  make_tree 101 102
  cp -r "$tree" "$work/tree102"
  make_tree 103
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
  launch
  expect_started
  rm "$client/launched.txt"
  rm -rf "$tree" && cp -r "$work/tree102" "$tree"
  start_versiond "100, 101, 102"
  client_sums=$(client_checksums)
  refresh_record "$tree"  # sequence 3, as 103's record
  launch
  expect_played_unverified "stands for another record"
  refresh_record "$tree"  # sequence 4
  launch
  expect_played_unverified "below 103 already trusted"
  rm "$client/Online/trust.dat"
  client_sums=$(client_checksums)
  launch
  expect_refused "below the installed version 103"
  [ ! -e "$client/Online/trust.dat" ] || fail "a refused record was stored"
}

# A stored root of the attacker's own, then an empty one: refused, nothing
# installed.
case_attack_stored_root() {
  make_version_files 101
  trusted_client 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  # A root of the attacker's own (version 1000, his keys), signed by them.
  "$bin/tolmark-patchset" keygen --secret "$work/evil-1.key" >/dev/null
  "$bin/tolmark-patchset" keygen --secret "$work/evil-2.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/evil-root" --version 1000 --root-key "$work/evil-1.key" \
    --root-key "$work/evil-2.key" --root-threshold 2 --release-key "$work/evil-1.key" \
    --timestamp-key "$work/evil-1.key" >/dev/null
  { cat "$work/evil-root"; for k in evil-1 evil-2; do body_of "$work/evil-root" | sign_with "$work/$k.key" |
      grep '^signature'; done; } >"$client/Online/trust.root"
  client_sums=$(client_checksums)
  launch
  expect_refused "not reached by the signed chain from the built-in root"
  [ ! -e "$client/data/a.dat" ] || fail "a file was installed"
  # An empty stored root is not a first run either.
  : >"$client/Online/trust.root"
  client_sums=$(client_checksums)
  launch
  expect_refused "stored root of trust"
}

# A record signed by a stolen timestamp key drives the sequence up: the
# publisher's next record is refused (the newest client verified still
# plays, nothing more is installed) until the timestamp key is rotated, and
# then the client patches.
case_attack_ff_sequence() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  serve_forged_record 's/^sequence\t.*/sequence\t9223372036854775807/'
  launch
  expect_started
  expect_same_files "$work/v102"
  rm "$client/launched.txt"
  restore_honest_record
  make_tree 103
  client_sums=$(client_checksums)
  launch
  expect_played_unverified "is below 9223372036854775807"
  rotate_timestamp_key
  launch
  expect_started
  expect_same_files "$work/v103"
}

# The record never ends, served by the lists alone and by every base of the
# version server; then a record padded to 10 MiB, served whole by nginx
# with its length; then archives that never end.
case_trust_endless() {
  make_version_files 101 300000
  trusted_client 100
  make_tree 101
  start_nginx "$tree"
  start_fault_server
  versiond_lists=http://127.0.0.1:$fault_port/endless-1000000000/lists start_versiond "100, 101"
  launch
  expect_refused "lists/root/2: larger than 65536 bytes"
  nginx_port="$fault_port/endless-1000000000" start_versiond "100, 101"
  launch
  expect_refused "lists/root/2: larger than 65536 bytes"
  cp "$tree/lists/latest" "$work/latest"
  head -c 10485760 /dev/zero >>"$tree/lists/latest"
  start_versiond "100, 101"
  launch
  expect_refused "lists/latest: larger than 16384 bytes"
  cp "$work/latest" "$tree/lists/latest"
  endless_archives
}
