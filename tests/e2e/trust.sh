# Attacks on the freshness of a signed patch tree (sourced by e2e.sh, which
# defines the helpers): each case serves what a network path, a mirror or a
# cache could serve, and checks what must and must not happen. The clock of
# a run is moved with faketime.
#
#   trust-freeze        the version server names an older newest version (in scenarios.sh)
#   trust-notes-cache   a cache serves the previous version's notes and delete list
#   trust-replay        an old record and its old tree served again
#   trust-rollback      validly signed records that would take the newest back (in trust_scenarios.sh)
#   trust-expired       an expired record; a record refreshed after expiry
#   trust-clock         within the 2 h grace, past it, and a clock set back
#   trust-endless       a record and archives that never end (in trust_scenarios.sh)
#   trust-slow          a record trickled or stalled; an archive stalled
#   trust-rotation      root 2 hands the record to a new key; the old key's record refused
#   trust-root-refused  a root signed by one key twice; a jump of two root versions
#   trust-mirrors       the first mirror down, then the second; a mirror at an older sequence
#   trust-mirror-fallback  a mirror serving a bad archive; no version server answering
#   trust-release-threshold  root 2 asks for two release keys: one is refused, both install

# A command with its clock moved by `offset` (libfaketime is preloaded, so a
# sanitizer build's runtime is not the first library: let it be).
at_time() {  # offset command...
  local offset=$1
  shift
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" faketime -f "$offset" "$@"
}

# Version 103 published while a cache still serves 102's notice files, and
# the version server not told yet (the window between the two steps).
case_trust_notes_cache() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 101
  make_tree 101 102
  cp "$tree/notice/delete.txt" "$tree/notice/readme.txt" "$work/"
  make_tree 103
  cp "$work/delete.txt" "$work/readme.txt" "$tree/notice/"
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  expect_out "V103 notes"
  grep -q "^GET /notice/readme.103.txt " "$work/nginx/access.log" || fail "the version's own notes were not read"
}

# A client patched to 103, then served the tree as it stood after 102.
case_trust_replay() {
  for v in 101 102 103; do make_version_files "$v"; done
  trusted_client 100
  make_tree 101 102
  cp -r "$tree" "$work/tree102"
  make_tree 103
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  rm "$client/launched.txt"
  local state; state=$(cat "$client/Online/trust.dat")
  rm -rf "$tree" && cp -r "$work/tree102" "$tree"
  start_versiond "100, 101, 102"
  client_sums=$(client_checksums)
  run_launcher
  expect_played_unverified "an old record replayed"
  [ "$state" = "$(cat "$client/Online/trust.dat")" ] || fail "the stored state changed"
}

case_trust_expired() {
  make_version_files 101
  trusted_client 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  run_launcher_at "+9d"
  expect_refused "expired"
  [ ! -e "$client/Temporary ZeruVoroz/101" ] || fail "a list was fetched"
  # Signed again after the expiry: the same clock takes it.
  at_time "+9d" "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$sample_key" >/dev/null
  run_launcher_at "+9d"
  expect_status 0
  expect_same_files "$work/v101"
}

case_trust_clock() {
  make_version_files 101
  trusted_client 101
  make_tree 101  # expires in 7 days
  start_nginx "$tree"
  start_versiond "100, 101"
  run_launcher_at "+10110m"  # 7 days and 30 minutes: within the grace
  expect_status 0
  expect_launched_with_ticket
  rm "$client/launched.txt"
  client_sums=$(client_checksums)
  run_launcher_at "+10260m"  # 7 days and 3 hours: refused, the verified client played
  expect_played_unverified "expired"
  # A record issued ten days ahead is taken (its issue time counts as the
  # time), but its issue time is kept for a day ahead of the clock at most:
  # a later one issued now, valid for a day, still counts.
  at_time "+10d" "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$sample_key" --expires-days 1 \
    >/dev/null
  run_launcher
  expect_status 0
  rm "$client/launched.txt"
  refresh_record "$tree" --expires-days 1
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  if grep -qF "version record refused" "$work/err.txt"; then fail "refused: $(cat "$work/err.txt")"; fi
  # A client behind the record with the clock past the grace: refused.
  make_version_files 102
  make_tree 102
  start_versiond "100, 101, 102"
  rm "$client/launched.txt"
  client_sums=$(client_checksums)
  run_launcher_at "+9d"  # 102 was never verified: 101 is still the newest known, and plays
  expect_played_unverified "expired"
}

case_trust_slow() {
  make_version_files 101
  trusted_client 100
  make_tree 101
  start_nginx "$tree" "limit_rate 100;"
  start_versiond "100, 101"
  run_launcher --rate-window 1000
  expect_refused "too slow"
  stop_started
  pids=()
  start_nginx "$tree"
  start_fault_server
  versiond_lists=http://127.0.0.1:$fault_port/stall-120000/lists start_versiond "100, 101"
  run_launcher --rate-window 1000
  expect_refused "too slow"
  # An archive whose server stalls after the head fails its attempts.
  versiond_files=http://127.0.0.1:$fault_port/stall-120000/files start_versiond "100, 101"
  run_launcher --rate-window 1000 --parallel 1
  expect_status 3
  expect_not_launched
}

case_trust_rotation() {
  make_version_files 101
  trusted_client 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  make_root 2 "$work/timestamp-2.key" root-1 root-3
  mkdir -p "$tree/lists/root"
  cp "$work/root2" "$tree/lists/root/2"
  "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$work/timestamp-2.key" >/dev/null
  grep -qx $'root\t2' "$tree/lists/latest" || fail "the record does not name root 2"
  run_launcher
  expect_status 0
  expect_same_files "$work/v101"
  cmp -s "$client/Online/trust.root" "$work/root2" || fail "root 2 was not stored"
  rm "$client/launched.txt"
  # The old key signs a record with a higher sequence: no longer trusted.
  forge_record_for_root "$sample_key" 2
  client_sums=$(client_checksums)
  run_launcher
  expect_played_unverified "not signed by the keys this launcher trusts"
}

case_trust_root_refused() {
  make_version_files 101
  trusted_client 100
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"
  "$bin/tolmark-patchset" keygen --secret "$work/timestamp-2.key" >/dev/null
  mkdir -p "$tree/lists/root"
  # Root 2 with the signature of root-1 twice (the tool never writes that).
  make_root 2 "$work/timestamp-2.key" root-1
  tail -n 1 "$work/root2" >>"$work/root2"
  cp "$work/root2" "$tree/lists/root/2"
  forge_record_for_root "$work/timestamp-2.key" 2
  run_launcher
  expect_refused "is not signed by 2 of the root keys of version 1"
  [ ! -e "$client/Online/trust.root" ] || fail "a refused root was stored"
  # A root of version 3 served as the next one.
  make_root 3 "$work/timestamp-2.key" root-1 root-2
  cp "$work/root3" "$tree/lists/root/2"
  run_launcher
  expect_refused "names itself version 3"
  # Root 3 alone: the launcher stays at root 1, whose key did not sign the record.
  rm "$tree/lists/root/2"
  cp "$work/root3" "$tree/lists/root/3"
  forge_record_for_root "$work/timestamp-2.key" 3
  run_launcher
  expect_refused "not signed by the keys this launcher trusts"
}

case_trust_mirrors() {
  make_version_files 101
  make_version_files 102
  make_tree 101
  start_nginx "$tree"
  local a=http://127.0.0.1:$nginx_port
  local dead; dead=http://127.0.0.1:$("$bin/tolmark-fault-httpd" --free-port)
  start_versiond "100, 101"
  # The first mirror refuses connections: every file comes from the second.
  refresh_record "$tree" --mirror "$dead" --mirror "$a"
  trusted_client 100
  run_launcher
  expect_status 0
  expect_same_files "$work/v101"
  grep -qF "mirror failed, trying the next: $dead/" "$work/err.txt" || fail "the dead mirror was not tried first"
  grep -q "^GET /files/data/a.dat.v101.zip " "$work/nginx/access.log" || fail "the second mirror served no archive"
  # The second mirror down: the first serves everything, nothing is said.
  refresh_record "$tree" --mirror "$a" --mirror "$dead"
  rm -rf "$client"
  trusted_client 100
  run_launcher
  expect_status 0
  expect_same_files "$work/v101"
  expect_no_out "[message:"
  grep -qF "mirror failed" "$work/err.txt" && fail "a mirror was reported failed"
  # Mirror B lags at an older record: the version server names B, B's record
  # is older than the one trusted, so the next base (A, from the stored
  # record) is asked and taken.
  local tree_b=$work/tree-b
  cp -r "$tree" "$tree_b"
  local nginx_a=$nginx_state port_a=$nginx_port
  nginx_state=$work/nginx-b start_nginx "$tree_b"
  local b=http://127.0.0.1:$nginx_port
  nginx_state=$nginx_a nginx_port=$port_a
  "$bin/tolmark-patchset" --version 102 --tree "$tree" --files "$work/v102" --notes "$work/notes102.txt" \
    --sign-key "$sample_key" >/dev/null
  refresh_record "$tree" --mirror "$a" --mirror "$b"
  rm "$client/launched.txt"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  rm "$client/launched.txt"
  versiond_lists=$b/lists start_versiond "100, 101"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  grep -qF "version record at $b/lists not taken: " "$work/err.txt" || fail "B's older record was not passed over"
}

# Mirror A serves an archive that fails its check (a cache kept a damaged
# copy): B serves that file and nothing is said. Then no version server
# answers: the mirrors the client stored with its last trusted record stand
# in for it, and the client is patched from them.
case_trust_mirror_fallback() {
  make_version_files 101
  make_version_files 102
  make_tree 101
  local tree_b=$work/tree-b
  mkdir -p "$tree_b"
  start_nginx "$tree"
  local a=http://127.0.0.1:$nginx_port nginx_a=$nginx_state port_a=$nginx_port
  nginx_state=$work/nginx-b start_nginx "$tree_b"
  local b=http://127.0.0.1:$nginx_port log_b=$work/nginx-b/access.log
  nginx_state=$nginx_a nginx_port=$port_a
  refresh_record "$tree" --mirror "$a" --mirror "$b"
  cp -r "$tree/." "$tree_b/"
  local archive=$tree/files/data/a.dat.v101.zip
  printf 'XXXX' | dd of="$archive" bs=1 seek=40 conv=notrunc status=none
  start_versiond "100, 101"
  local versiond_pid=${pids[-1]}
  trusted_client 100
  run_launcher
  expect_status 0
  expect_same_files "$work/v101"
  expect_no_out "[message:"
  grep -qF "mirror served an archive that fails its check, trying the next: " "$work/err.txt" ||
    fail "the bad archive was not handed to the next mirror"
  grep -q "^GET /files/data/a.dat.v101.zip " "$log_b" || fail "mirror B served no archive"
  # Version 102 on both mirrors; the version server gone.
  "$bin/tolmark-patchset" --version 102 --tree "$tree_b" --files "$work/v102" --notes "$work/notes102.txt" \
    --sign-key "$sample_key" >/dev/null
  refresh_record "$tree_b" --mirror "$a" --mirror "$b"
  cp -r "$tree_b/." "$tree/"
  kill "$versiond_pid"
  version_port=$("$bin/tolmark-fault-httpd" --free-port)
  rm -f "$client/launched.txt"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  expect_no_out "[message:"
  expect_launched_with_ticket
  grep -qF "no version server answers" "$work/err.txt" || fail "the stored mirrors were not asked"
  # Without stored mirrors the player is told the server cannot be reached.
  rm "$client/Online/trust.dat"
  rm -f "$client/launched.txt"
  run_launcher
  expect_out "$(run_text 7)"
  expect_not_launched
}

case_trust_release_threshold() {
  make_version_files 101
  local keys=$src_dir/samples/signing
  "$bin/tolmark-patchset" keygen --secret "$work/release-2.key" >/dev/null
  "$bin/tolmark-patchset" root-make --out "$work/root2" --version 2 --root-key "$keys/root-1.key" \
    --root-key "$keys/root-2.key" --root-key "$keys/root-3.key" --root-threshold 2 \
    --release-key "$sample_key" --release-key "$work/release-2.key" --release-threshold 2 \
    --timestamp-key "$sample_key" >/dev/null || fail "root-make failed"
  for signer in root-1 root-2; do
    "$bin/tolmark-patchset" root-sign --file "$work/root2" --sign-key "$keys/$signer.key" >/dev/null
  done
  tree=$work/tree
  mkdir -p "$tree/lists/root"
  cp "$work/root2" "$tree/lists/root/2"
  # One release key of the two: the publisher says which role lacks keys
  # and writes nothing.
  if "$bin/tolmark-patchset" --version 101 --tree "$tree" --files "$work/v101" --sign-key "$sample_key" \
    >/dev/null 2>"$work/pub.err"; then fail "published with one release key of two"; fi
  grep -qF "release" "$work/pub.err" || fail "the role is not named: $(cat "$work/pub.err")"
  [ ! -e "$tree/lists/101" ] || fail "a list was written"
  start_nginx "$tree"
  start_versiond "100, 101"
  "$bin/tolmark-patchset" --version 101 --tree "$tree" --files "$work/v101" --sign-key "$sample_key" \
    --sign-key "$work/release-2.key" >/dev/null
  trusted_client 100
  run_launcher
  expect_status 0
  expect_same_files "$work/v101"
}

run_launcher_at() {  # faketime offset, launcher args...
  local offset=$1
  shift
  set +e
  (cd "$client" && at_time "$offset" "$bin/tolmark-launch" --version-port "${version_port:-9}" "$@" \
    >"$work/out.txt" 2>"$work/err.txt")
  status=$?
  set -e
}
