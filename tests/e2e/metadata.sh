# The metadata of a patch built from what the last patch kept (sourced by
# e2e.sh, which defines the helpers; fixtures.sh's make_pak_version): after
# a patch the client keeps its version's manifest and chunk indexes in
# Online/trust.known, and the next patch fetches deltas of both instead of
# the files whole.
#   metadata-deltas    101 -> 102 keeps them; 102 -> 103 fetches the new
#                      manifest and the pack's index as deltas
#   metadata-refused   deltas that build something else, and a kept
#                      manifest changed on the disk: each passed over, the
#                      files fetched whole, the patch made

known_dir() { echo "$client/Online/trust.known"; }

# 101 and 102 published and served; the client patched from 101 to 102.
metadata_client_at_102() {
  make_pak_version 101 -
  for k in 1 2 3; do head -c $((1 << 20)) /dev/urandom >"$work/v101/data/other$k.dat"; done
  make_pak_version 102 101 600000:80000
  cp "$work"/v101/data/other*.dat "$work/v102/data/"
  serve_102_to_client_101
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  [ -f "$(known_dir)/102.manifest" ] || fail "the installed version's manifest was not kept"
  [ "$(find "$(known_dir)" -name '*.index' | wc -l)" -ge 1 ] || fail "no index was kept"
}

publish_103() {
  make_pak_version 103 102 1800000:40000:insert
  cp "$work"/v101/data/other*.dat "$work/v103/data/"
  echo "other2 changes in 103" >>"$work/v103/data/other2.dat"
  make_tree 103
  start_versiond "100, 101, 102, 103"
  : >"$work/nginx/access.log"
}

served() { grep -c "^GET $1 range=[^ ]* status=200 " "$work/nginx/access.log" || true; }

case_metadata_deltas() {
  metadata_client_at_102
  publish_103
  ls "$tree"/lists/deltas/*.zst >/dev/null || fail "no manifest delta was published"
  ls "$tree"/files/.chunks/deltas/*.zst >/dev/null || fail "no index delta was published"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v103"
  [ "$(served '/lists/deltas/[0-9a-f-]*\.zst')" -ge 1 ] || fail "the manifest did not come as a delta"
  [ "$(served '/lists/103\.manifest')" -eq 0 ] || fail "the manifest was fetched whole"
  # Only other2.dat's index of 102 comes whole: no patch fetched it before,
  # and the plan needs it anyway; its index of 103 is a delta from it.
  [ "$(served '/files/\.chunks/[0-9a-f]*\.index')" -eq 1 ] || fail "new indexes were fetched whole"
  [ "$(served '/files/\.chunks/deltas/[0-9a-f-]*\.zst')" -eq 2 ] || fail "not every new index came as a delta"
  grep -q "building data\\\\pak.dat from chunks" "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
  # The store now holds version 103's, and no longer 102's.
  [ -f "$(known_dir)/103.manifest" ] && [ ! -e "$(known_dir)/102.manifest" ] || fail "the store was not renewed"
}

case_metadata_refused() {
  metadata_client_at_102
  publish_103
  cp -r "$client" "$work/client-102"
  for d in "$tree"/lists/deltas/*.zst "$tree"/files/.chunks/deltas/*.zst; do
    head -c "$(stat -c %s "$d")" /dev/urandom >"$d"
  done
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  [ "$(served '/lists/103\.manifest')" -ge 1 ] || fail "the manifest was not fetched whole"
  [ "$(served '/files/\.chunks/[0-9a-f]*\.index')" -ge 1 ] || fail "no index was fetched whole"
  # A kept manifest changed on the disk is no base for anything.
  rm -rf "$client" && cp -r "$work/client-102" "$client"
  printf 'x' >>"$(known_dir)/102.manifest"
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  [ "$(served '/lists/103\.manifest')" -ge 1 ] || fail "the manifest was not fetched whole"
}
