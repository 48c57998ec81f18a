# A publication stopped at every instant it changes the tree (sourced by
# e2e.sh, which defines the helpers). The publisher is killed by strace at
# its K-th rename (each file appears by a rename, so these are the instants
# between files) and once more just after the record, as it clears its note.
# At each instant a launcher patches correctly from the tree as it stands
# (to the version the record names), and rerunning the publication
# completes it.
#
#   publish-stopped

pub_key=$src_dir/samples/signing/sample.key

# Version $1 under $work/p$1: a.dat changes, big.dat (chunked) gets an
# edit, gone.dat leaves with 103.
publish_files() {  # version
  local v=$1 dir=$work/p$1
  mkdir -p "$dir/data"
  echo "a of $v" >"$dir/data/a.dat"
  [ -e "$work/big.base" ] || head -c 1500000 /dev/urandom >"$work/big.base"
  cp "$work/big.base" "$dir/data/big.dat"
  printf 'edit %s' "$v" | dd of="$dir/data/big.dat" bs=1 seek=$((v * 1000)) conv=notrunc 2>/dev/null
  [ "$v" -ge 103 ] || echo "gone with 103" >"$dir/data/gone.dat"
  echo "notes of $v" >"$work/pnotes$v.txt"
}

publish_version() {  # version, command prefix...
  local v=$1
  shift
  "$@" "$bin/tolmark-patchset" --version "$v" --tree "$tree" --files "$work/p$v" --previous "$work/p$((v - 1))" \
    --notes "$work/pnotes$v.txt" --sign-key "$pub_key"
}

record_newest() { sed -n 's/^newest\t//p' "$tree/lists/latest"; }

# A player at 101 patches from the tree as it stands.
expect_patches_to() {  # version
  rm -rf "$work/client"
  make_client 0 81 1001 101
  cp -r "$work/p101/." "$client/"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/p$1"
  [ "$1" -lt 103 ] || [ ! -e "$client/data/gone.dat" ] || fail "gone.dat was left at $1"
}

# Kills the publication of 103 from a copy of the tree at 102.
# LeakSanitizer cannot run under a tracer: a sanitizer build is traced
# without it.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace "$@"; }

stopped_run() {  # strace arguments...
  rm -rf "$tree"
  cp -a "$work/tree102" "$tree"
  set +e
  publish_version 103 traced -f -qq -o /dev/null "$@" >/dev/null 2>&1
  local s=$?
  set -e
  [ "$s" -eq 137 ] || fail "the publication was not killed at $* (exit status $s)"
}

case_publish_stopped() {
  command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
  tree=$work/tree
  publish_files 100
  for v in 101 102 103; do publish_files "$v"; done
  for v in 101 102; do publish_version "$v" >/dev/null || fail "publishing $v failed"; done
  cp -a "$tree" "$work/tree102"
  start_nginx "$tree"
  # The version server is told of 103 only once its publication is done.
  start_versiond "100, 101, 102"
  # An uninterrupted run counts the instants.
  cp -a "$work/tree102" "$work/counted"
  tree=$work/counted publish_version 103 traced -f -qq -e trace=rename -o "$work/renames.txt" >/dev/null ||
    fail "publishing 103 failed"
  local renames
  renames=$(grep -c 'rename(' "$work/renames.txt")
  [ "$renames" -ge 10 ] || fail "only $renames renames in a publication"
  local instants=() k
  for k in $(seq "$renames"); do instants+=("-e trace=rename -e inject=rename:signal=KILL:when=$k"); done
  instants+=("-P $tree/.publishing/version -e trace=unlink -e inject=unlink:signal=KILL:when=1")
  local refused_refresh=0
  for inject in "${instants[@]}"; do
    # shellcheck disable=SC2086
    stopped_run $inject
    local newest
    newest=$(record_newest)
    expect_patches_to "$newest"
    if [[ $inject == -P* ]]; then
      [ "$newest" = 103 ] && [ -e "$tree/.publishing/version" ] || fail "the last instant is not after the record"
    fi
    if [ -e "$tree/.publishing/version" ] && [ "$refused_refresh" -eq 0 ]; then
      if "$bin/tolmark-patchset" refresh --tree "$tree" --sign-key "$pub_key" >/dev/null 2>"$work/refresh.err"; then
        fail "refresh signed a record over the stopped publication"
      fi
      grep -qF "publish version 103 again to complete it" "$work/refresh.err" || fail "refresh: $(cat "$work/refresh.err")"
      ! "$bin/tolmark-patchset" check --tree "$tree" >/dev/null 2>&1 || fail "check passed a stopped tree"
      ! "$bin/tolmark-patchset" upload-order --tree "$tree" >/dev/null 2>&1 || fail "upload-order planned a stopped tree"
      "$bin/tolmark-patchset" status --tree "$tree" | grep -qF "stopped before it finished publishing version 103" ||
        fail "status does not warn of the stopped publication"
      refused_refresh=1
    fi
    if [[ $inject == -P* ]]; then
      # Stopped as it cleared its note: the version was published.
      ! publish_version 103 >"$work/rerun.txt" 2>&1 || fail "103 was published twice"
      grep -qF "already publishes version 103" "$work/rerun.txt" || fail "the rerun said: $(cat "$work/rerun.txt")"
    else
      publish_version 103 >"$work/rerun.txt" 2>&1 || fail "the rerun after $inject failed: $(cat "$work/rerun.txt")"
    fi
    [ ! -e "$tree/.publishing" ] || fail "the rerun after $inject left its note"
    [ "$(record_newest)" = 103 ] || fail "the rerun after $inject did not name 103"
    [ "$(cat "$tree/notice/readme.103.txt")" = "$(printf 'notes of 101\nnotes of 102\nnotes of 103')" ] ||
      fail "after $inject the notes are: $(cat "$tree/notice/readme.103.txt")"
    expect_patches_to 103
    "$bin/tolmark-patchset" check --tree "$tree" >"$work/check.txt" || fail "after $inject: $(cat "$work/check.txt")"
  done
  [ "$refused_refresh" -eq 1 ] || fail "no instant left the note"
}
