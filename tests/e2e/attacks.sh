# Attacks with stolen keys and the publisher's recovery from them (sourced
# by e2e.sh after trust.sh, whose helpers it uses; the helpers both
# drivers share are in trust_scenarios.sh): each case serves what an
# attacker holding a key, a network path or the version server could serve,
# and states what must happen and what must not (installed, deleted,
# stored, started). Forged texts are signed with tolmark-sign-text.
#
#   attack-stored-root        a trust.root the chain from the built-in root does not reach (trust_scenarios.sh)
#   attack-trust-files        a client folder holding the trust state; rows and delete lines naming it
#   attack-device-names       the publisher refuses device names, the launcher never asks for them
#   attack-mix-match          another tree's same-key manifest for an in-between version
#   attack-server-too-old     a version server naming only versions above the trusted newest
#   attack-ff-sequence        sequence 2^63-1, then the timestamp key rotated (trust_scenarios.sh)
#   attack-ff-newest          newest 999999, then the timestamp key rotated
#   attack-ff-issued          an issue time ten years ahead; honest records after it
#   attack-publisher-clock    a publication signed with the clock a year ahead
#   attack-rotation-window    root copied, record not yet refreshed, after a fast-forward
#   attack-unverifiable-play  expired, missing, unreachable, a clock far off: play what was verified
#   attack-drill              timestamp, release and root keys rotated, players left at each step

keys_dir=$src_dir/samples/signing

# The tree's record signed anew by $1 for root $2, as a holder of that key
# could (the publisher refuses to sign for a root that does not follow).
forge_record_for_root() {  # key root
  local seq; seq=$(sed -n 's/^sequence\t//p' "$tree/lists/latest")
  body_of "$tree/lists/latest" | sed "s/^sequence\t.*/sequence\t$((seq + 1))/; s/^root\t.*/root\t$2/" |
    sign_with "$1" >"$work/forged" && cp "$work/forged" "$tree/lists/latest"
}

# Under Wine the client is started without waiting for it: wait for its
# mark before clearing it for the next run.
forget_launch() {
  expect_launched_with_ticket
  rm -f "$client/launched.txt"
}

state_field() { sed -n "s/^$1\t//p" "$client/Online/trust.dat"; }

publish() {  # version release-key timestamp-key
  "$bin/tolmark-patchset" --version "$1" --tree "$tree" --files "$work/v$1" --previous "$work/v$(($1 - 1))" \
    --notes "$work/notes$1.txt" --sign-key "$2" --timestamp-key "$3" >/dev/null || fail "publishing $1 failed"
}

case_attack_trust_files() {
  make_version_files 101
  make_version_files 102
  cp -r "$work/v102" "$work/v102-evil"
  echo "evil" >"$work/v102-evil/Online/trust.root"
  tree=$work/tree
  set +e
  "$bin/tolmark-patchset" --version 101 --tree "$tree" --files "$work/v101" --sign-key "$sample_key" >/dev/null
  "$bin/tolmark-patchset" --version 102 --tree "$tree" --files "$work/v102-evil" --previous "$work/v101" \
    --sign-key "$sample_key" >/dev/null 2>"$work/pub.err"
  local pub=$?
  set -e
  [ "$pub" -ne 0 ] || fail "the publisher took a client folder holding Online/trust.root"
  grep -qF "trust.root" "$work/pub.err" || fail "the file is not named: $(cat "$work/pub.err")"
  [ ! -e "$tree/lists/102" ] || fail "a list was written"
  # A release key signs a delete list naming the trust state: whatever the
  # launcher makes of the list, the trust state stays.
  "$bin/tolmark-patchset" --version 102 --tree "$tree" --files "$work/v102" --previous "$work/v101" \
    --notes "$work/notes102.txt" --sign-key "$sample_key" >/dev/null
  printf 'Online\\trust.root\r\nOnline\\trust.dat\r\nOnline\\TRUST.DAT\r\n' >"$tree/notice/delete.102.txt"
  local size sum
  size=$(stat -c %s "$tree/notice/delete.102.txt")
  sum=$(sha256sum "$tree/notice/delete.102.txt" | cut -d' ' -f1)
  body_of "$tree/lists/102.manifest" | sed "s/^delete\t\([^\t]*\)\t.*/delete\t\1\t$size\t$sum/" |
    sign_with "$sample_key" >"$work/manifest" && cp "$work/manifest" "$tree/lists/102.manifest"
  forge_index_and_record
  trusted_client 101
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  run_launcher
  grep -qF "version record refused" "$work/err.txt" && fail "the forged record was refused: $(cat "$work/err.txt")"
  [ -e "$client/Online/trust.dat" ] || fail "the trust state was deleted"
  grep -q '^newest' "$client/Online/trust.dat" || fail "the trust state was damaged"
}

# The index and the record again over the tree's manifests as they stand,
# signed with the sample key (root 1's release and timestamp key).
forge_index_and_record() {
  local index=$work/index body v m
  {
    printf 'tolmark-index\t1\n'
    for m in $(ls "$tree/lists/" | grep -E '^[0-9]+\.manifest$' | sort -n); do
      v=${m%.manifest}
      printf 'manifest\t%s\t%s\t%s\n' "$v" "$(stat -c %s "$tree/lists/$m")" \
        "$(sha256sum "$tree/lists/$m" | cut -d' ' -f1)"
    done
  } | sign_with "$sample_key" >"$index"
  local sum size; sum=$(sha256sum "$index" | cut -d' ' -f1); size=$(stat -c %s "$index")
  mkdir -p "$tree/lists/index"
  cp "$index" "$tree/lists/index/$sum"
  local seq; seq=$(sed -n 's/^sequence\t//p' "$tree/lists/latest")
  body_of "$tree/lists/latest" | sed "s/^index\t.*/index\t$size\t$sum/; s/^sequence\t.*/sequence\t$((seq + 1))/" |
    sign_with "$sample_key" >"$work/latest" && cp "$work/latest" "$tree/lists/latest"
}

case_attack_device_names() {
  make_version_files 101
  local name
  for name in aux.dat com1.txt con.cfg nul.ini prn.cfg lpt1 'data/COM9.pak' 'data/nul .txt'; do
    rm -rf "$work/dev" "$work/devtree"
    cp -r "$work/v101" "$work/dev"
    mkdir -p "$work/dev/$(dirname "$name")"
    echo x >"$work/dev/$name"
    set +e
    "$bin/tolmark-patchset" --version 101 --tree "$work/devtree" --files "$work/dev" --sign-key "$sample_key" \
      >/dev/null 2>"$work/pub.err"
    local pub=$?
    set -e
    [ "$pub" -ne 0 ] || fail "the publisher took $name"
    grep -qiF "$(basename "$name")" "$work/pub.err" || fail "$name is not named: $(cat "$work/pub.err")"
    [ ! -e "$work/devtree/lists/101" ] || fail "a list was written for $name"
  done
}

# Version 102 of a test realm, signed with the same key: its manifest, list
# and archives served for 102 of the live tree.
case_attack_mix_match() {
  for v in 101 102 103; do make_version_files "$v"; done
  local realm=$work/realm
  cp -r "$work/v102" "$work/realm102"
  echo "test realm's a.dat" >"$work/realm102/data/a.dat"
  "$bin/tolmark-patchset" --version 101 --tree "$realm" --files "$work/v101" --sign-key "$sample_key" >/dev/null
  "$bin/tolmark-patchset" --version 102 --tree "$realm" --files "$work/realm102" --previous "$work/v101" \
    --sign-key "$sample_key" >/dev/null
  make_tree 101 102 103
  trusted_client 101
  cp "$realm/lists/102" "$realm/lists/102.manifest" "$tree/lists/"
  cp "$realm/files/data/a.dat.v102.zip" "$tree/files/data/"
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
  client_sums=$(client_checksums)
  run_launcher
  [ "$status" -ne 0 ] || fail "the mixed tree was installed"
  grep -qF "not the manifest the version index names" "$work/err.txt" || fail "no reason: $(cat "$work/err.txt")"
  expect_not_launched
  [ "$client_sums" = "$(client_checksums)" ] || fail "the client changed"
  ! grep -q "test realm" "$client/data/a.dat" || fail "the test realm's file was installed"
}

case_attack_server_too_old() {
  make_version_files 101
  trusted_client 101
  make_tree 101
  start_nginx "$tree"
  for answer in "200, 201" "90, 95"; do
    start_versiond "$answer"
    run_launcher
    expect_status 0
    expect_launched_with_ticket
    expect_no_out "[message:"
    forget_launch
  done
  # The record still lets the version server name a client too old when
  # it lies below every signed version's base.
  make_client 0 81 1001 90
  start_versiond "100, 101"
  run_launcher
  expect_status 5
}

# The other fast-forwards (that of the sequence is a shared scenario, in
# trust_scenarios.sh): a record signed by a stolen timestamp key drives
# a figure up; the publisher's next records are refused (the newest client
# verified still plays, nothing more is installed) until the timestamp key
# is rotated, and then the client patches.
case_attack_ff_newest() {
  for v in 101 102; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  local seq; seq=$(sed -n 's/^sequence\t//p' "$tree/lists/latest")
  serve_forged_record "s/^newest\t.*/newest\t999999/; s/^\(versions\t.*\)$/\1\t999999/;
    s/^sequence\t.*/sequence\t$((seq + 1))/"
  run_launcher
  [ "$status" -ne 0 ] || fail "a version 999999 was patched to"
  expect_not_launched
  [ "$(state_field newest)" = 999999 ] || fail "the forged record was not taken (the case tests nothing)"
  restore_honest_record
  refresh_record "$tree"
  refresh_record "$tree"  # past the forged record's sequence
  client_sums=$(client_checksums)
  run_launcher
  expect_refused "below 999999"
  rotate_timestamp_key
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  [ "$(state_field newest)" = 102 ] || fail "the newest version was not reset"
}

case_attack_ff_issued() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  local now ahead seq; now=$(date +%s); ahead=$((now + 3650 * 86400))
  seq=$(sed -n 's/^sequence\t//p' "$tree/lists/latest")
  serve_forged_record "s/^issued\t.*/issued\t$ahead/; s/^expires\t.*/expires\t$((ahead + 7 * 86400))/;
    s/^sequence\t.*/sequence\t$((seq + 1))/"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  forget_launch
  [ "$(state_field issued)" -le $((now + 2 * 86400)) ] || fail "an issue time far ahead was kept"
  # The publisher's next record reuses the forged sequence and is refused;
  # the one after it counts, its issue time now: no lock-out, no rotation.
  restore_honest_record
  make_tree 103
  client_sums=$(client_checksums)
  run_launcher
  expect_played_unverified "stands for another record"
  refresh_record "$tree"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  # A stolen key's record ten years ahead is undone by a rotation as well.
  forget_launch
  seq=$(sed -n 's/^sequence\t//p' "$tree/lists/latest")
  serve_forged_record "s/^issued\t.*/issued\t$ahead/; s/^expires\t.*/expires\t$((ahead + 7 * 86400))/;
    s/^sequence\t.*/sequence\t$((seq + 1000))/"
  run_launcher
  expect_status 0
  forget_launch
  restore_honest_record
  rotate_timestamp_key
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  grep -qF "version record refused" "$work/err.txt" && fail "refused after the rotation: $(cat "$work/err.txt")"
  true
}

case_attack_publisher_clock() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101
  at_time "+365d" "$bin/tolmark-patchset" --version 102 --tree "$tree" --files "$work/v102" \
    --previous "$work/v101" --notes "$work/notes102.txt" --sign-key "$sample_key" >/dev/null
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  forget_launch
  # The clock put right: the next publication counts at once.
  make_tree 103
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
}

# The rotation's window after a fast-forward: root 2 is in the tree, the
# record not yet signed by its key. The run inside the window refuses the
# update (and plays 102); the first run after the new record takes it.
case_attack_rotation_window() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  serve_forged_record 's/^sequence\t.*/sequence\t9223372036854775807/'
  run_launcher
  expect_status 0
  forget_launch
  restore_honest_record
  make_tree 103
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  make_root 2 "$work/timestamp-2.key" root-1 root-3
  mkdir -p "$tree/lists/root"
  cp "$work/root2" "$tree/lists/root/2"
  client_sums=$(client_checksums)
  run_launcher
  expect_played_unverified "not signed by the keys this launcher trusts"
  cmp -s "$client/Online/trust.root" "$work/root2" || fail "root 2 was not stored"
  "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$work/timestamp-2.key" >/dev/null ||
    fail "refresh with the new key failed"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
}

case_attack_unverifiable_play() {
  for v in 101 102; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  run_launcher
  expect_status 0
  forget_launch
  client_sums=$(client_checksums)
  run_launcher_at "+9d"  # the daily refresh missed
  expect_played_unverified "expired"
  cp "$tree/lists/latest" "$work/latest"
  rm "$tree/lists/latest"
  run_launcher
  expect_played_unverified "lists/latest"
  echo "not a record" >"$tree/lists/latest"
  run_launcher
  expect_played_unverified "version record"
  cp "$work/latest" "$tree/lists/latest"
  versiond_lists=http://127.0.0.1:$("$bin/tolmark-fault-httpd" --free-port)/lists start_versiond "100, 101"
  run_launcher
  expect_played_unverified "version record refused"
  # Nothing verified installed yet: nothing to play, and a clock a month
  # ahead is named in the message.
  start_versiond "100, 101, 102"
  make_tree 102
  mv "$client/Online/trust.dat" "$work/trust.dat"
  run_launcher_at "+40d"
  expect_refused "expired"
  expect_out "check that the date and time of this computer are set correctly"
  mv "$work/trust.dat" "$client/Online/trust.dat"
  # A state that does not match the version file vouches for nothing.
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  forget_launch
  version_file 101 >"$client/Online/vsn.dat"
  client_sums=$(client_checksums)
  run_launcher_at "+9d"
  expect_refused "expired"
}

# The compromise drill: the timestamp key, then the release key, then the
# root keys replaced (a new 2 of 3), a version published after each step,
# and a player left behind at each step. Afterwards every one of them
# patches to the newest and repairs a file last shipped under the old keys.
case_attack_drill() {
  for v in 101 102 103 104; do make_version_files "$v"; done
  local players=$work/players
  mkdir -p "$players"
  keep_player() { rm -rf "${players:?}/$1"; cp -r "$client" "$players/$1"; }
  trusted_client 100
  keep_player p100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103, 104"
  run_launcher
  expect_status 0
  forget_launch
  keep_player p101
  # 1. The timestamp key.
  rotate_timestamp_key
  publish 102 "$sample_key" "$work/timestamp-2.key"
  cp -r "$players/p100" "$client.tmp" && rm -rf "$client" && mv "$client.tmp" "$client"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  forget_launch
  keep_player p102
  # 2. The release key.
  "$bin/tolmark-patchset" keygen --secret "$work/release-3.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/root3" --version 3 --root-key "$keys_dir/root-1.key" \
    --root-key "$keys_dir/root-2.key" --root-key "$keys_dir/root-3.key" --root-threshold 2 \
    --release-key "$work/release-3.key" --timestamp-key "$work/timestamp-2.key" >/dev/null
  for s in root-1 root-2; do
    "$bin/tolmark-patchset" root-sign --file "$work/root3" --previous "$work/root2" --sign-key "$keys_dir/$s.key" \
      >/dev/null || fail "root-sign of root 3 failed"
  done
  "$bin/tolmark-patchset" rotate --tree "$tree" --root "$work/root3" --release-key "$work/release-3.key" \
    --timestamp-key "$work/timestamp-2.key" >/dev/null || fail "rotating the release key failed"
  publish 103 "$work/release-3.key" "$work/timestamp-2.key"
  cp -r "$players/p100" "$client.tmp" && rm -rf "$client" && mv "$client.tmp" "$client"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  forget_launch
  keep_player p103
  # 3. The root keys: two of the old and two of the new sign root 4.
  local n
  for n in 1 2 3; do "$bin/tolmark-patchset" keygen --secret "$work/new-root-$n.key" >/dev/null; done
  "$bin/tolmark-patchset" root-make --out "$work/root4" --version 4 --root-key "$work/new-root-1.key" \
    --root-key "$work/new-root-2.key" --root-key "$work/new-root-3.key" --root-threshold 2 \
    --release-key "$work/release-3.key" --timestamp-key "$work/timestamp-2.key" >/dev/null
  for s in "$keys_dir/root-2.key" "$keys_dir/root-3.key" "$work/new-root-1.key" "$work/new-root-3.key"; do
    "$bin/tolmark-patchset" root-sign --file "$work/root4" --previous "$work/root3" --sign-key "$s" >/dev/null ||
      fail "root-sign of root 4 failed"
  done
  "$bin/tolmark-patchset" rotate --tree "$tree" --root "$work/root4" --timestamp-key "$work/timestamp-2.key" \
    >/dev/null || fail "rotating the root keys failed"
  publish 104 "$work/release-3.key" "$work/timestamp-2.key"
  # Every player left behind, and a new one, patches to 104 and repairs.
  local p
  for p in p100 p101 p102 p103; do
    rm -rf "$client" && cp -r "$players/$p" "$client"
    run_launcher
    expect_status 0
    expect_same_files "$work/v104"
    forget_launch
    echo "damaged" >"$client/Online/b.dat"  # last shipped with 102, under the first release key
    echo "damaged" >"$client/data/a.dat"
    run_launcher --repair
    expect_status 0
    expect_same_files "$work/v104"
    expect_out "status: Repair finished. Files restored: 2"
  done
}
