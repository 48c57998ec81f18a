# The download speed limit over a whole patch (sourced by e2e.sh): every
# transfer together holds to it, whether it comes from --limit-rate or from
# the client folder's Online\limit.dat. Loose on purpose: a limited patch
# must take at least 0.8 times its archive bytes over the limit longer than
# the same patch without one (which holds the run's own waits), however fast
# the machine; an upper bound would measure the machine, not the limit.

# A patch of about 3.5 MB of incompressible archives, four transfers at once.
limit_patch_client() {
  make_client 0 81 1001 100
  printf '%s' "${1:-}" >"$client/Online/limit.dat"
  [ -n "${1:-}" ] || rm "$client/Online/limit.dat"
}

# Runs the patch with the arguments given; took_seconds, served_bytes.
timed_patch() {
  : >"$work/nginx/access.log"
  local start end
  start=$(date +%s.%N)
  run_launcher "$@"
  end=$(date +%s.%N)
  expect_status 0
  expect_same_files "$work/v101"
  took_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  served_bytes=$(awk '/^GET \/files\// { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$work/nginx/access.log")
}

expect_held_to() {  # bytes a second, what set it
  awk -v t="$took_seconds" -v u="$unlimited_seconds" -v n="$served_bytes" -v r="$1" \
    'BEGIN { exit !(n > 3000000 && t - u >= 0.8 * n / r) }' ||
    fail "$2: $served_bytes bytes in $took_seconds s ($unlimited_seconds s unlimited), faster than 0.8 x $1 bytes a second allows"
}

case_limit_rate() {
  make_version_files 101 1500000
  for i in 1 2; do head -c 1000000 /dev/urandom >"$work/v101/data/big$i.dat"; done
  make_tree 101
  start_nginx "$tree"
  start_versiond "100, 101"

  # A bad value is refused in one line before anything runs.
  limit_patch_client
  run_launcher --limit-rate fast
  expect_status 64
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "more than one line: $(cat "$work/err.txt")"
  grep -qF -- '--limit-rate: "fast" is not a download speed limit' "$work/err.txt" || fail "refusal: $(cat "$work/err.txt")"
  [ ! -e "$client/Temporary ZeruVoroz" ] || fail "a refused limit still ran"

  # No limit on the command line lifts the client folder's.
  limit_patch_client $'100K\r\n'
  timed_patch --limit-rate none --parallel 4
  unlimited_seconds=$took_seconds

  # The command line's limit, over a faster choice of the client folder.
  rm -rf "$client"
  limit_patch_client $'8M\r\n'
  timed_patch --limit-rate 1M --parallel 4
  expect_held_to 1048576 "--limit-rate 1M"

  # The client folder's choice, the player's from run.exe's menu.
  rm -rf "$client"
  limit_patch_client $'768K\r\n'
  timed_patch --parallel 4
  expect_held_to 786432 "Online\\limit.dat 768K"
}
