# Files built from binary deltas (sourced by e2e.sh, which defines the
# helpers): a program file rebuilt each version, changed a little all
# through, so chunks find nothing to keep, is patched by fetching a delta
# from the copy the player holds.
#   deltas-update     from each of the two earlier versions; from one that lacks the file
#   deltas-damaged    the player's copy was changed: the archive instead, the client whole
#   deltas-refused    a delta that is not the one the manifest binds: refused, the archive instead
#   deltas-kill       a run killed as it builds from the delta; the rerun ends the patch
#   deltas-moved      the file moved to another folder: built from its old name, which then goes

# $work/v$1/data/game.bin: 400 KB, a few bytes changed every 3000.
make_game_version() {  # version
  local v=$1
  make_version_files "$v"
  [ -e "$work/game.base" ] || head -c 400000 /dev/urandom >"$work/game.base"
  cp "$work/game.base" "$work/v$v/data/game.bin"
  local at
  for ((at = v % 7; at < 400000; at += 3000)); do
    printf '%04d' "$v" | dd of="$work/v$v/data/game.bin" bs=1 seek="$at" conv=notrunc status=none
  done
}

delta_tree() {
  for v in 101 102 103; do make_game_version "$v"; done
  make_tree 101 102 103
  ls "$tree/files/.deltas/"*.zst >/dev/null 2>&1 || fail "no delta was published"
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
}

delta_client() {  # version
  rm -rf "$work/client"
  make_client 0 81 1001 "$1"
  [ -d "$work/v$1" ] && cp -r "$work/v$1/." "$client/"
  : >"$work/nginx/access.log"
}

expect_from_delta() {
  grep -q '^GET /files/\.deltas/[0-9a-f]*\.zst ' "$work/nginx/access.log" || fail "no delta was fetched"
  grep -q '^GET /files/data/game\.bin\.v[0-9]*\.zip ' "$work/nginx/access.log" && fail "game.bin was fetched whole"
  grep -qF 'built game.bin from a delta' "$work/err.txt" || fail "not built from a delta: $(cat "$work/err.txt")"
}

expect_whole() {
  grep -q '^GET /files/data/game\.bin\.v103\.zip ' "$work/nginx/access.log" || fail "game.bin was not fetched whole"
}

expect_patched() {
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v103"
}

case_deltas_update() {
  delta_tree
  for from in 101 102; do
    delta_client "$from"
    run_launcher
    expect_patched
    expect_from_delta
  done
  delta_client 100
  run_launcher
  expect_patched
  expect_whole
}

case_deltas_damaged() {
  delta_tree
  delta_client 102
  printf 'mine' | dd of="$client/data/game.bin" bs=1 seek=100 conv=notrunc status=none
  run_launcher
  expect_patched
  expect_whole
}

case_deltas_refused() {
  delta_tree
  for d in "$tree/files/.deltas/"*.zst; do head -c "$(stat -c %s "$d")" /dev/urandom >"$d"; done
  delta_client 102
  run_launcher
  expect_patched
  expect_whole
  grep -qF "not fetched" "$work/err.txt" || fail "the refused delta was not logged: $(cat "$work/err.txt")"
}

case_deltas_kill() {
  command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
  delta_tree
  delta_client 102
  # Killed as the file built from the delta is created (its delta fetched).
  set +e
  # The leak checker of a sanitizer build cannot run under a tracer.
  (cd "$client" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    strace -f -qq -o /dev/null -e trace=openat -e inject=openat:signal=KILL:when=1 \
    -P "$client/Temporary ZeruVoroz/data/game.bin" "$bin/tolmark-launch" --version-port "$version_port" \
    >"$work/out.txt" 2>"$work/err.txt")
  local s=$?
  set -e
  [ "$s" -eq 137 ] || fail "the launcher was not killed as it built (exit status $s): $(cat "$work/err.txt")"
  grep -q '^GET /files/\.deltas/' "$work/nginx/access.log" || fail "the run was killed before it fetched the delta"
  cmp -s "$client/data/game.bin" "$work/v102/data/game.bin" || fail "the killed run changed the installed file"
  : >"$work/nginx/access.log"
  run_launcher
  expect_patched
  expect_from_delta
}

case_deltas_moved() {
  for v in 101 102 103; do make_game_version "$v"; done
  mkdir -p "$work/v103/data/moved"
  mv "$work/v103/data/game.bin" "$work/v103/data/moved/game.bin"
  make_tree 101 102 103
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
  delta_client 102
  run_launcher
  expect_patched
  [ ! -e "$client/data/game.bin" ] || fail "the old name was left"
  grep -q '^GET /files/\.deltas/[0-9a-f]*\.zst ' "$work/nginx/access.log" || fail "no delta was fetched"
  grep -q '^GET /files/data/moved/game\.bin\.v103\.zip ' "$work/nginx/access.log" && fail "the moved file was fetched whole"
  grep -qF 'built game.bin from a delta' "$work/err.txt" || fail "not built from a delta: $(cat "$work/err.txt")"
}
