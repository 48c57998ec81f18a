# Files built from chunks (sourced by e2e.sh, which defines the helpers): a
# large data pack changed in a few places is patched by fetching only the
# ranges of new chunks, from whichever local file holds the rest.
#   chunks-update     from each of three earlier versions to the newest
#   chunks-moved      a new file made mostly of another local file's chunks
#   chunks-corrupt    a damaged chunk in a pack: that file is fetched whole
#   chunks-no-range   a server that answers every range with the whole pack
#   chunks-kill       a run killed mid-way; the rerun fetches what is left
#   chunks-repair     a damaged pack in the client repaired from its good chunks

pak_mib=3

# $work/v$1 from $work/v$2 (or random bytes): data/pak.dat changed by the
# edits given as offset:length[:insert], each new bytes of its own.
make_pak_version() {  # version from edits...
  local v=$1 from=$2
  shift 2
  make_version_files "$v"
  local pak=$work/v$v/data/pak.dat
  if [ "$from" = - ]; then
    head -c $((pak_mib << 20)) /dev/urandom >"$pak"
  else
    cp "$work/v$from/data/pak.dat" "$pak"
  fi
  for edit in "$@"; do
    IFS=: read -r at len insert <<<"$edit"
    if [ -n "$insert" ]; then
      { head -c "$at" "$pak"; head -c "$len" /dev/urandom; tail -c +$((at + 1)) "$pak"; } >"$pak.new"
      mv "$pak.new" "$pak"
    else
      head -c "$len" /dev/urandom | dd of="$pak" bs=1 seek="$at" conv=notrunc status=none
    fi
  done
}

# Bytes the run fetched from the patch tree's files, and the requests.
fetched_bytes() { awk '/^GET \/files\// { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$work/nginx/access.log"; }
pack_bytes() { awk '/^GET \/files\/\.chunks\/.*\.pack / { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$work/nginx/access.log"; }
pack_requests() { grep -c '^GET /files/\.chunks/.*\.pack ' "$work/nginx/access.log" || true; }
expect_built_from_chunks() {
  grep -q '^GET /files/data/pak\.dat\.v[0-9]*\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  [ "$(pack_requests)" -ge 1 ] || fail "no pack range was fetched"
  grep -q "building data\\\\pak.dat from chunks" "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
}

chunk_tree() {
  make_pak_version 101 -
  make_pak_version 102 101 600000:80000 2000000:50000:insert
  make_pak_version 103 102 1200000:60000:insert
  make_tree 101 102 103
  start_nginx "$tree"
  start_versiond "100, 101, 102, 103"
}

case_chunks_update() {
  chunk_tree
  # 101 and 102 hold most of 103's chunks; 100 has no pak.dat: fetched whole.
  for from in 101 102 100; do
    rm -rf "$work/client"
    make_client 0 81 1001 "$from"
    [ "$from" = 100 ] || cp -r "$work/v$from/." "$client/"
    : >"$work/nginx/access.log"
    run_launcher
    expect_status 0
    expect_same_files "$work/v103"
    expect_launched_with_ticket
    if [ "$from" = 100 ]; then
      grep -q '^GET /files/data/pak\.dat\.v101\.zip \|^GET /files/data/pak\.dat\.v10[0-9]\.zip ' \
        "$work/nginx/access.log" || fail "a client without pak.dat did not fetch it whole"
    else
      expect_built_from_chunks
      [ "$(fetched_bytes)" -lt $((pak_mib << 19)) ] || fail "from $from: $(fetched_bytes) bytes fetched"
    fi
  done
}

case_chunks_moved() {
  make_pak_version 101 -
  # 102 adds a second pack made mostly of the first one's bytes.
  make_pak_version 102 101 1500000:40000
  mv "$work/v102/data/pak.dat" "$work/v102/data/moved.dat"
  cp "$work/v101/data/pak.dat" "$work/v102/data/pak.dat"
  make_tree 101 102
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  grep -q "building data\\\\moved.dat from chunks" "$work/err.txt" || fail "moved.dat was not built from chunks"
  grep -q '^GET /files/data/moved\.dat\.v102\.zip ' "$work/nginx/access.log" && fail "moved.dat was fetched whole"
  [ "$(fetched_bytes)" -lt 400000 ] || fail "$(fetched_bytes) bytes fetched"
}

case_chunks_corrupt() {
  chunk_tree
  make_client 0 81 1001 102
  cp -r "$work/v102/." "$client/"
  # Every pack of 103 damaged in its middle (same size, other bytes).
  for pack in $(ls -t "$tree"/files/.chunks/*.pack | head -1); do
    printf 'XXXXXXXX' | dd of="$pack" bs=1 seek=$(($(stat -c %s "$pack") / 2)) conv=notrunc status=none
  done
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  expect_no_out "[message:"
  grep -q "fetching pak.dat whole: .*digest" "$work/err.txt" || fail "no fallback reason: $(cat "$work/err.txt")"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" || fail "pak.dat was not fetched whole"
}

case_chunks_no_range() {
  make_pak_version 101 -
  make_pak_version 102 101 600000:80000
  make_tree 101 102
  start_nginx "$tree" "max_ranges 0;"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  expect_built_from_chunks
}

case_chunks_kill() {
  make_pak_version 101 -
  make_pak_version 102 101 300000:200000 1400000:200000:insert 2600000:200000
  make_tree 101 102
  start_nginx "$tree" "limit_rate 100k;"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  (cd "$client" && exec $(launch_command) --version-port "$version_port" --parallel 1 >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  # The new chunks lie side by side in one pack: one range of about 650 KB,
  # read at 100 KB/s; the kill comes about a third of the way in.
  for _ in $(seq 200); do
    grep -q "pak.dat from chunks" "$work/err.txt" 2>/dev/null && break
    sleep 0.05
  done
  local whole; whole=$(sed -n 's/.*pak.dat from chunks: \([0-9]*\) bytes.*/\1/p' "$work/err.txt")
  [ -n "$whole" ] || fail "no chunk plan: $(cat "$work/err.txt")"
  sleep 2
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  # nginx logs the killed run's range only once it finds the connection
  # gone, at its next paced send: that line must land before the log is
  # emptied, or its bytes are counted as the rerun's.
  for _ in $(seq 100); do
    [ "$(pack_requests)" -ge 1 ] && break
    sleep 0.05
  done
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  expect_built_from_chunks
  local planned; planned=$(sed -n 's/.*pak.dat from chunks: \([0-9]*\) bytes.*/\1/p' "$work/err.txt")
  # The rerun keeps every chunk that arrived before the kill and fetches no more than it planned.
  [ -n "$planned" ] && [ "$planned" -lt $((whole - 50000)) ] || fail "the rerun planned $planned of $whole bytes"
  [ "$(pack_bytes)" -le "$planned" ] || fail "the rerun fetched $(pack_bytes) of packs, planned $planned"
}

case_chunks_repair() {
  chunk_tree
  make_client 0 81 1001 103
  cp -r "$work/v103/." "$client/"
  printf 'damaged!' | dd of="$client/data/pak.dat" bs=1 seek=2500000 conv=notrunc status=none
  : >"$work/nginx/access.log"
  run_launcher --repair
  expect_status 0
  expect_same_files "$work/v103"
  expect_built_from_chunks
  [ "$(pack_requests)" -eq 1 ] || fail "$(pack_requests) pack requests for one damaged chunk"
  [ "$(fetched_bytes)" -lt 300000 ] || fail "$(fetched_bytes) bytes fetched"
}
