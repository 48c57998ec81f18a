# tolmark-patchset check against mirrors on a real nginx (sourced by e2e.sh):
# the same check as of the tree, each file asked through the launcher's
# delivery code. One nginx serves copies of the tree under /<name>: a good
# one, one missing a pack, one whose archive has other bytes of the same
# size, and a dead port; then the record's own mirrors.

# Runs the check with the arguments given: check_out, check_status.
run_check() {
  check_status=0
  check_out=$("$bin/tolmark-patchset" check --tree "$tree" "$@" 2>&1) || check_status=$?
}

expect_check() {  # status, text expected in a line
  [ "$check_status" -eq "$1" ] || fail "check exited $check_status, expected $1: $check_out"
  grep -qF -- "$2" <<<"$check_out" || fail "check did not print '$2': $check_out"
}

case_check_mirrors() {
  for v in 101 102; do make_version_files "$v" 1500000; done
  make_tree 101 102
  local www=$work/www pack zip
  mkdir -p "$www"
  for m in good short swapped; do cp -r "$tree" "$www/$m"; done
  pack=$(cd "$tree" && ls files/.chunks/*.pack | head -1)
  zip=files/data/big.dat.v102.zip
  [ -f "$tree/$zip" ] || fail "no $zip in the tree"
  rm "$www/short/$pack"
  printf 'Q' | dd of="$www/swapped/$zip" bs=1 seek=0 conv=notrunc status=none
  dead_port
  local dead=http://127.0.0.1:$version_port
  start_nginx "$www"
  local base=http://127.0.0.1:$nginx_port

  run_check --mirror "$base/good" --deep
  expect_check 0 "check: no problems in 42 files (tree $tree, mirror $base/good (sizes and SHA-256))"
  run_check --mirror "$base/short"
  expect_check 1 "$base/short/$pack: missing"
  [ "$(grep -c . <<<"$check_out")" -eq 2 ] || fail "more than the missing pack: $check_out"
  # Same size, other bytes: only a deep check fetches the archive.
  run_check --mirror "$base/swapped"
  expect_check 0 "check: no problems in 42 files (tree $tree, mirror $base/swapped (sizes))"
  run_check --mirror "$base/swapped" --deep
  expect_check 1 "$base/swapped/$zip: its SHA-256 differs from what lists/102.manifest says"

  # A mirror that does not answer fails at its first file.
  run_check --mirror "$dead"
  [ "$check_status" -eq 1 ] && grep -q "/lists/latest: cannot be read (" <<<"$check_out" ||
    fail "a dead mirror passed: $check_out"

  # The record's mirrors: named as not checked without --mirror, checked
  # beside any --mirror given; a mirror still holding the old record is behind.
  "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$src_dir/samples/signing/sample.key" \
    --mirror "$base/good" --mirror "$base/short" >/dev/null || fail "refresh failed"
  cp "$tree/lists/latest" "$www/good/lists/latest"
  run_check
  expect_check 0 "check: no problems in 21 files (tree $tree); lists/latest: newest 102, sequence 3, root 1, expires "
  expect_check 0 " UTC; mirrors of the record not checked (give --mirror): $base/good $base/short"
  run_check --mirror "$base/good"
  expect_check 1 "$base/short/$pack: missing"
  expect_check 1 "$base/short/lists/latest: differs from the tree's lists/latest (the mirror is behind or ahead of the tree)"
  grep -q "^$base/good/" <<<"$check_out" && fail "the good mirror had a problem: $check_out"
  return 0
}
