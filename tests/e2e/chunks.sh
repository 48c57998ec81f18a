# Files built from chunks (sourced by e2e.sh, which defines the helpers): a
# large data pack changed in a few places is patched by fetching only the
# ranges of new chunks, from whichever local file holds the rest.
#   chunks-update     from each of three earlier versions to the newest
#   chunks-moved      a new file made mostly of another local file's chunks
#   chunks-corrupt    a damaged chunk in a pack: that file is fetched whole
#   chunks-no-range   a server that answers every range with the whole pack
#   chunks-kill       a run killed mid-way; the rerun fetches what is left
#   chunks-repair     a damaged pack in the client repaired from its good chunks
#   chunks-known      the plan reads no local file: the installed version's
#                     manifest and indexes describe them
#   chunks-known-damaged  a local pack changed since its version was installed:
#                     its copies fail their check and it is planned again, read
#   chunks-rename     a moved pack built from its old name, which the delete
#                     list removes only after the installation
#   chunks-rename-kill  a run killed while it builds the moved pack; the rerun
#                     still has the old name and finishes

# 101 and 102 published and served (nginx given LINES), a client at 101
# holding 101's files.
serve_102_to_client_101() {  # [nginx lines]
  make_tree 101 102
  start_nginx "$tree" "$@"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
}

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
  serve_102_to_client_101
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
  serve_102_to_client_101 "max_ranges 0;"
  run_launcher
  expect_status 0
  expect_same_files "$work/v102"
  expect_built_from_chunks
}

case_chunks_kill() {
  make_pak_version 101 -
  make_pak_version 102 101 300000:200000 1400000:200000:insert 2600000:200000
  serve_102_to_client_101 "limit_rate 100k;"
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

# Reads of the client's data files (a trace of -y) before the build began
# (it opens its output, then fetches and copies at once) or the first
# request for a pack range: the plan's reads.
reads_before_build() {
  awk -v data="$client/data/" '
    /(sendto|sendmsg|write)\(.*GET \/files\/\.chunks\/[0-9a-f]*\.pack/ { exit }
    /openat\(.*\/Temporary [^"]*\/data\/[^"]*", O_RDWR\|O_CREAT/ { exit }
    /(read|pread64|readv|preadv)\([0-9]+</ && index($0, data) { n++ }
    END { print n + 0 }' "$work/trace.txt"
}

case_chunks_known() {
  command -v strace >/dev/null || { echo "SKIP [$case_name]: strace is not installed"; exit 77; }
  make_pak_version 101 -
  for k in 1 2 3 4; do head -c $((2 << 20)) /dev/urandom >"$work/v101/data/other$k.dat"; done
  make_pak_version 102 101 600000:80000 2000000:50000:insert
  cp "$work"/v101/data/other*.dat "$work/v102/data/"
  serve_102_to_client_101
  set +e
  # The leak checker of a sanitizer build cannot run under a tracer.
  (cd "$client" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
     strace -f -y -qq -s 200 -e trace=openat,read,pread64,readv,preadv,sendto,sendmsg,write \
     -o "$work/trace.txt" "$bin/tolmark-launch" --version-port "$version_port" >"$work/out.txt" 2>"$work/err.txt")
  status=$?
  set -e
  expect_status 0
  expect_same_files "$work/v102"
  expect_built_from_chunks
  grep -q "planning from the indexes of version 101: 1 local files known unread" "$work/err.txt" ||
    fail "not planned from the installed version: $(cat "$work/err.txt")"
  grep -q 'GET /files/\.chunks/[0-9a-f]*\.pack' "$work/trace.txt" || fail "no pack request in the trace"
  local reads; reads=$(reads_before_build)
  [ "$reads" -eq 0 ] || fail "$reads reads of the client's data while planning"
  # The unchanged packs are neither read nor opened, before or after.
  ! grep -q "data/other[0-9]\.dat" "$work/trace.txt" || fail "an unchanged pack was opened"
}

case_chunks_known_damaged() {
  chunk_tree
  make_client 0 81 1001 102
  cp -r "$work/v102/." "$client/"
  # Same size, other bytes, in a part that 103 keeps: only the copy can tell.
  printf 'damaged!' | dd of="$client/data/pak.dat" bs=1 seek=100000 conv=notrunc status=none
  run_launcher
  expect_status 0
  expect_same_files "$work/v103"
  expect_no_out "[message:"
  grep -q "building data\\\\pak.dat from chunks" "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
  grep -q "planning pak.dat again: a chunk of .* is not the one its version's index names" "$work/err.txt" ||
    fail "no fallback reason: $(cat "$work/err.txt")"
  # Planned again from the bytes the file really holds: only the damaged
  # chunk joins the ranges.
  grep -q "building pak.dat from chunks again" "$work/err.txt" || fail "not built again: $(cat "$work/err.txt")"
  grep -q '^GET /files/data/pak\.dat\.v103\.zip ' "$work/nginx/access.log" && fail "pak.dat was fetched whole"
  [ "$(pack_bytes)" -lt $((pak_mib << 19)) ] || fail "$(pack_bytes) bytes of packs fetched"
}

# 102 moves data/pak.dat to data/textures/meadow.dat, changed by the edits given.
rename_tree() {  # edits...
  make_pak_version 101 -
  make_pak_version 102 101 "$@"
  mkdir -p "$work/v102/data/textures"
  mv "$work/v102/data/pak.dat" "$work/v102/data/textures/meadow.dat"
  make_tree 101 102
}

expect_moved() {
  expect_same_files "$work/v102"
  [ ! -e "$client/data/pak.dat" ] || fail "the delete list did not remove the old name"
  grep -q '^GET /files/data/textures/meadow\.dat\.v102\.zip ' "$work/nginx/access.log" && fail "meadow.dat was fetched whole"
  grep -q "building data\\\\textures\\\\meadow.dat from chunks" "$work/err.txt" ||
    fail "meadow.dat was not built from chunks: $(cat "$work/err.txt")"
}

case_chunks_rename() {
  rename_tree
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  run_launcher
  expect_status 0
  expect_moved
  # Nothing of the file's own bytes: its index and the patch's small files.
  [ "$(pack_requests)" -eq 0 ] || fail "$(pack_requests) pack requests for a file that only moved"
  grep -q "meadow.dat from chunks: 0 bytes to fetch" "$work/err.txt" || fail "the move fetched: $(cat "$work/err.txt")"
  # A run killed after the installation, before the delete list was
  # applied: the new files in place, the old name still there, the old
  # version file. The next run makes the patch again and removes it.
  rm -rf "$client"
  make_client 0 81 1001 101
  cp -r "$work/v102/." "$client/"
  version_file 101 >"$client/Online/vsn.dat"
  cp "$work/v101/data/pak.dat" "$client/data/pak.dat"
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_moved
  [ "$(pack_requests)" -eq 0 ] || fail "the rerun fetched $(pack_requests) pack ranges"
}

case_chunks_rename_kill() {
  rename_tree 300000:200000 1400000:200000:insert 2600000:200000
  start_nginx "$tree" "limit_rate 100k;"
  start_versiond "100, 101, 102"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  (cd "$client" && exec $(launch_command) --version-port "$version_port" --parallel 1 >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$!
  for _ in $(seq 200); do
    grep -q "meadow.dat from chunks" "$work/err.txt" 2>/dev/null && break
    sleep 0.05
  done
  grep -q "meadow.dat from chunks" "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
  sleep 2
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  [ -e "$client/data/pak.dat" ] || fail "the old name was removed before the patch was installed"
  for _ in $(seq 100); do
    [ "$(pack_requests)" -ge 1 ] && break
    sleep 0.05
  done
  : >"$work/nginx/access.log"
  run_launcher
  expect_status 0
  expect_moved
}
