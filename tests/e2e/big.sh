# Files and archives past 2, 4 and 8 GiB (sourced by e2e.sh, which defines
# the helpers). Random bytes do not deflate, so a file of random bytes has
# an archive a little larger than itself; the big file's source goes once
# published (its digest kept), so the disk holds the tree's archive, the
# transfer file and the file unpacked from it.
#   big-archive-2g  a file of 2 GiB + 1 MiB: its archive is past 2^31 bytes
#   big-archive-4g  a file of 4 GiB + 64 MiB: the archive is past 2^32 bytes
#                   (a ZIP64 directory, the long transfer header); the run is
#                   killed once past 4 GiB and the rerun fetches only the rest
#   big-chunks-8g   a sparse file of 8 GiB with four edits, published with the
#                   chunk store: the client builds it from its copy and the
#                   new chunks

# Skipped (77) where the disk lacks the room the case needs at its peak.
big_need_gib() {
  local free; free=$(df -B1 --output=avail "$work" | tail -1)
  [ "$free" -ge $(($1 << 30)) ] || { echo "SKIP [$case_name]: $1 GiB free needed, $((free >> 30)) GiB free"; exit 77; }
}

# Random bytes at the speed of the disk: a cipher's stream over zeros (the
# cipher ends on the pipe head closes).
big_random() {  # bytes file
  { openssl enc -aes-128-ctr -nosalt -pass pass:"$RANDOM$RANDOM" -md sha256 </dev/zero 2>/dev/null || true; } |
    head -c "$1" >"$2"
  [ "$(stat -c %s "$2")" -eq "$1" ] || fail "could not write $1 random bytes to $2"
}

# Version 101 without the big file, 102 with data/big.dat of $1 random
# bytes; published whole (no chunks, no deltas: neither has a base), the
# source then removed.
big_archive_tree() {  # bytes
  make_version_files 101
  make_version_files 102
  big_random "$1" "$work/v102/data/big.dat"
  big_sha=$(sha256sum "$work/v102/data/big.dat" | cut -d' ' -f1)
  publish_args=(--chunk-threshold 0 --delta-versions 0)
  make_tree 101 102
  rm "$work/v102/data/big.dat"
  big_zip=$tree/files/data/big.dat.v102.zip
  [ -f "$big_zip" ] || fail "no archive: $(ls "$tree/files/data")"
  [ "$(stat -c %s "$big_zip")" -gt "$1" ] || fail "the archive is smaller than its random file"
}

# A case that passed leaves no gigabytes behind (a failed one keeps all).
big_clean() { rm -rf "$work/tree" "$work/client" "$work"/v1*; }

expect_big_installed() {
  expect_status 0
  expect_launched_with_ticket
  expect_same_files "$work/v102"
  [ "$(sha256sum "$client/data/big.dat" | cut -d' ' -f1)" = "$big_sha" ] || fail "data/big.dat differs"
}

case_big_archive_2g() {
  big_need_gib 7
  big_archive_tree $(((2048 + 1) << 20))
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  run_launcher
  expect_big_installed
  grep -q '^GET /files/data/big\.dat\.v102\.zip range=- status=200' "$work/nginx/access.log" ||
    fail "the archive was not fetched: $(cat "$work/nginx/access.log")"
  big_clean
}

# Full speed up to 4 GiB + 4 MiB of a response, then slow: the kill lands
# past 4 GiB with most of the last 64 MiB still to come.
case_big_archive_4g() {
  big_need_gib 14
  big_archive_tree $(((4096 + 64) << 20))
  local archive_bytes; archive_bytes=$(stat -c %s "$big_zip")
  start_nginx "$tree" "limit_rate_after 4100m; limit_rate 8m;"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  local transfer=$client/Temporary\ ZeruVoroz/data/big.dat.v102.zip.tmp
  (cd "$client" && exec $(launch_command) --version-port "$version_port" --parallel 1 >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$! kept=0
  for _ in $(seq 6000); do
    kept=$(stat -c %s "$transfer" 2>/dev/null || echo 0)
    [ "$kept" -gt $(((4096 + 16) << 20)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || fail "the launcher ended before the kill: $(cat "$work/err.txt")"
  wait "$pid" 2>/dev/null || true
  kept=$(stat -c %s "$transfer")
  [ "$kept" -gt $((1 << 32)) ] && [ "$kept" -lt "$archive_bytes" ] || fail "killed with $kept of $archive_bytes bytes"
  # The long header: the marker, the version, the archive's 64-bit length.
  local header expected
  header=$(head -c 16 "$transfer" | od -An -tx1 | tr -d ' \n')
  expected=ffffffff66000000$(printf '%016x' "$archive_bytes" | sed 's/../& /g' | awk '{for (i = NF; i > 0; i--) printf "%s", $i}')
  [ "$header" = "$expected" ] || fail "transfer header $header, expected $expected"
  for _ in $(seq 100); do
    grep -q '^GET /files/data/big\.dat\.v102\.zip ' "$work/nginx/access.log" && break
    sleep 0.05
  done
  : >"$work/nginx/access.log"
  run_launcher
  expect_big_installed
  local resumed=$((kept - 16))
  grep -q "^GET /files/data/big\.dat\.v102\.zip range=bytes=$resumed- status=206 bytes=$((archive_bytes - resumed)) " \
    "$work/nginx/access.log" || fail "the rerun did not fetch the rest from $resumed: $(cat "$work/nginx/access.log")"
  big_clean
}

# Four random edits of 1 MiB in a sparse 8 GiB file; the client holds
# version 101's copy (sparse too) and builds 102's from chunks.
case_big_chunks_8g() {
  local size=$((8 << 30)) at
  big_need_gib 10
  make_version_files 101
  make_version_files 102
  truncate -s "$size" "$work/v101/data/big.pak"
  cp --sparse=always "$work/v101/data/big.pak" "$work/v102/data/big.pak"
  for at in $((1 << 30)) $((3 << 30)) $((5 << 30)) $((size - (2 << 20))); do
    head -c $((1 << 20)) /dev/urandom | dd of="$work/v102/data/big.pak" bs=1M seek=$((at >> 20)) conv=notrunc status=none
  done
  publish_args=(--delta-versions 0)
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r --sparse=always "$work/v101/." "$client/"
  run_launcher
  expect_status 0
  expect_launched_with_ticket
  cmp -s "$work/v102/data/big.pak" "$client/data/big.pak" || fail "data/big.pak differs"
  grep -q '^GET /files/data/big\.pak\.v102\.zip ' "$work/nginx/access.log" && fail "big.pak was fetched whole"
  grep -q 'building data\\big.pak from chunks' "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
  local served; served=$(awk '/^GET \/files\// { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$work/nginx/access.log")
  [ "$served" -lt $((64 << 20)) ] || fail "$served bytes served for 4 MiB of edits"
  big_clean
}
