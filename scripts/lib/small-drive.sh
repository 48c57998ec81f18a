# A small drive as the client folder, filled from outside while the launcher
# runs (sourced by the end-to-end scripts of tolmark-launch and run.exe).
# The drive is a tmpfs mounted for the case, which needs root: where none can
# be mounted the case is skipped (status 77). The sourcing script defines
# patch_reference_client: one uninterrupted patch of $client that must start
# the client.

# A tmpfs of $1 KiB as the client folder, unmounted when the case ends.
small_client_drive() {  # KiB
  client=$work/client
  mkdir -p "$client"
  if ! mount -t tmpfs -o "size=${1}k,mode=0755" tmpfs "$client" 2>/dev/null; then
    echo "SKIP [$case_name]: no tmpfs can be mounted here" >&2
    exit 77
  fi
  client_drive=$client  # $client names another folder while a copy is patched
  trap 'stop_started; umount -l "$client_drive" 2>/dev/null || true' EXIT
}
# The drive's size: what it holds now and $1 KiB more.
resize_drive() {  # free KiB
  local used; used=$(df -k --output=used "$client" | tail -1 | tr -d ' ')
  mount -o "remount,size=$((used + $1))k" "$client"
}
fill_drive() { head -c 1G /dev/zero >"$client/filler" 2>/dev/null || true; }
# Another program's file leaving $1 KiB of the drive free.
fill_drive_leaving() {  # free KiB
  local avail; avail=$(df -k --output=avail "$client" | tail -1 | tr -d ' ')
  [ "$avail" -gt "$1" ] || fail "only $avail KiB free, $1 KiB to be left"
  head -c $(((avail - $1) * 1024)) /dev/zero >"$client/filler"
}
free_drive() { rm -f "$client/filler"; }

takes_more_than() { [ -e "$1" ] && [ "$(du -k "$1" | cut -f1)" -gt "$2" ]; }  # file KiB
# Runs $2 once the file $3 takes more than $4 KiB, while the launcher $1 runs.
fill_when_larger() {  # pid fill-command file KiB
  for _ in $(seq 1000); do
    takes_more_than "$3" "$4" && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.02
  done
  takes_more_than "$3" "$4" || {
    kill "$1" 2>/dev/null || true
    fail "$(basename "$3") did not reach $4 KiB: $(cat "$work/err.txt" 2>/dev/null)"
  }
  $2
}

# one_patch: the bytes of /files/ that an uninterrupted patch of the tree
# fetches, measured on a copy of the client as it is now, patched on the
# ordinary disk against servers of its own without a rate limit. Called
# before the case starts its servers.
measure_one_patch() {  # versions
  local nginx_state=$work/reference-nginx case_client=$client
  rm -rf "$work/reference"
  cp -a "$client" "$work/reference"
  client=$work/reference
  start_nginx "$tree"
  start_versiond "$1"
  patch_reference_client
  one_patch=$(files_bytes "$nginx_state/access.log")
  stop_started
  pids=()
  client=$case_client
  [ "$one_patch" -gt 0 ] || fail "the uninterrupted patch fetched nothing"
}
expect_fetched_within_one_patch() {  # bytes fetched over both runs
  echo "both runs fetched $1 bytes, one uninterrupted patch $one_patch"
  [ $(($1 * 10)) -le $((one_patch * 11)) ] || {
    cat "$work/nginx/access.log" >&2
    fail "both runs fetched $1 bytes, one uninterrupted patch $one_patch"
  }
}

# Version 101 with data/map.dat of 24 MiB that packs into an archive of
# about 200 KB, published without chunks (its runs of zeros would be built
# from a few fetched chunks instead of unpacked).
publish_packed_map() {
  make_version_files 101
  for _ in $(seq 24); do head -c 8192 /dev/urandom; head -c $(((1 << 20) - 8192)) /dev/zero; done \
    >"$work/v101/data/map.dat"
  tree=$work/tree
  "$bin/tolmark-patchset" --version 101 --tree "$tree" --files "$work/v101" --notes "$work/notes101.txt" \
    --sign-key "$src_dir/samples/signing/sample.key" --chunk-threshold 0 >/dev/null
}

# The rerun after a full drive cut big.dat's transfer at $1 bytes of its
# file: it resumed from there, and big.dat was asked twice in all. nginx
# logs the cut request only once it finds its connection gone.
expect_big_dat_resumed() {  # bytes the transfer file kept
  local log=$work/nginx/access.log
  for _ in $(seq 100); do
    [ "$(grep -c '^GET /files/data/big\.dat\.v101\.zip ' "$log")" -ge 2 ] && break
    sleep 0.05
  done
  grep -q "^GET /files/data/big\.dat\.v101\.zip range=bytes=$(($1 - 8))- status=206 " "$log" || {
    cat "$log" >&2
    fail "the rerun did not resume big.dat from byte $(($1 - 8))"
  }
  [ "$(grep -c '^GET /files/data/big\.dat\.v101\.zip ' "$log")" -eq 2 ] || fail "big.dat was not asked exactly twice"
}
