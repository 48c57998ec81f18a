# What every end-to-end driver shares (sourced, not run): the case's work
# folder, the servers, the client folder and the published trees, and the
# checks on a client after a run. A driver (e2e.sh for the console launcher,
# natively or under Wine; tests/winapp/winapp.sh for run.exe under Wine)
# sets case_name, bin (the native tools), samples, work and src_dir, and
# client_exe (the stand-in client the launcher starts) before sourcing it;
# launcher_in_client names a launcher copied into each client folder.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
rm -rf "$work"
mkdir -p "$work"
pids=()
. "$src_dir/scripts/lib/patch-site.sh"
nginx_state=$work/nginx
trap stop_started EXIT

sample_key=$src_dir/samples/signing/sample.key

fail() { echo "FAIL [$case_name]: $*" >&2; exit 1; }
skip() { echo "SKIP [$case_name]: $*" >&2; exit 77; }

# --- servers -------------------------------------------------------------

# tolmark-versiond answering with the tree on nginx_port and versions $1,
# listening on versiond_listen (a free port unless a driver fixes one);
# versiond_notice, versiond_lists and versiond_files replace a base. A fixed
# port that cannot be had skips the case.
start_versiond() {
  local base=http://127.0.0.1:${nginx_port:-9} listen=${versiond_listen:-127.0.0.1:0}
  cat >"$work/versiond.conf" <<CONF
notice = ${versiond_notice:-$base/notice}
lists = ${versiond_lists:-$base/lists}
files = ${versiond_files:-$base/files}
versions = $1
CONF
  # A fixed port is had by one server at a time: the case's earlier one gives it up.
  [ "$listen" = 127.0.0.1:0 ] || stop_versiond
  # An earlier server's output must not be read as this one's.
  rm -f "$work/versiond.out"
  "$bin/tolmark-versiond" --config "$work/versiond.conf" --listen "$listen" >"$work/versiond.out" 2>&1 </dev/null &
  local pid=$!
  pids+=("$pid")
  versiond_pid=$pid
  for _ in $(seq 100); do
    # The server opens its output itself, a moment after it was started.
    version_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/versiond.out" 2>/dev/null || true)
    [ -n "$version_port" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null || [ "$listen" = 127.0.0.1:0 ] || skip "tolmark-versiond cannot listen on $listen"
  fail "tolmark-versiond did not start"
}

# The server start_versiond started last, if it still runs (its name cut
# to fifteen letters, as the kernel keeps it).
stop_versiond() {
  local p=${versiond_pid:-}
  [ -n "$p" ] && [[ $(cat /proc/"$p"/comm 2>/dev/null) == tolmark-version* ]] || return 0
  kill -TERM "$p" 2>/dev/null || true
  wait "$p" 2>/dev/null || true
}

# tolmark-fault-httpd serving ROOT ($tree unless given) with its options;
# its port in fault_port, its log $work/NAME.log.
start_fault_server() {  # [name [root [options...]]]
  local name=${1:-fault} root=${2:-$tree}
  shift $(($# < 2 ? $# : 2))
  "$bin/tolmark-fault-httpd" --root "$root" "$@" --log "$work/$name.log" --port-file "$work/$name.port" \
    </dev/null >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.05; done
  [ -s "$work/$name.port" ] || fail "the fault server $name did not start"
  fault_port=$(cat "$work/$name.port")
}

# --- files ---------------------------------------------------------------

# A client folder: containers, service file (group nation type), version.
make_client() {  # group nation type version
  client=$work/client
  mkdir -p "$client/Online"
  cp "$samples/System.gts" "$samples/System.gcs" "$client/"
  [ -z "${launcher_in_client:-}" ] || cp "$launcher_in_client" "$client/"
  cp "${client_exe:?}" "$client/Tolmark.exe"
  { le32 1001; le32 "$1"; le32 "$2"; le32 "$3"; } >"$client/Online/ntn.con"
  version_file "$4" >"$client/Online/vsn.dat"
}

# The client files of version $1 under $work/v$1 (a.dat changes each
# version, b.dat arrives with 102, big.dat of $2 bytes where given).
make_version_files() {  # version [size of big.dat]
  local v=$1 dir=$work/v$1
  mkdir -p "$dir/Online" "$dir/data"
  version_file "$v" >"$dir/Online/vsn.dat"
  echo "a.dat of version $v" >"$dir/data/a.dat"
  [ "$v" -ge 102 ] && echo "b.dat arrives with $v" >"$dir/Online/b.dat"
  [ -n "${2:-}" ] && head -c "$2" /dev/urandom >"$dir/data/big.dat"
  printf 'V%s notes\n[fixed] things of %s\n' "$v" "$v" >"$work/notes$v.txt"
}

make_tree() {  # versions...
  tree=$work/tree
  for v in "$@"; do
    "$bin/tolmark-patchset" --version "$v" --tree "$tree" --files "$work/v$v" --notes "$work/notes$v.txt" \
      --sign-key "$sample_key" "${publish_args[@]}" >/dev/null
  done
}

# A launcher with the publisher's key needs the signed version record even
# to start a current client: the tree publishing the client's version.
serve_published() {  # version
  make_version_files "$1"
  make_tree "$1"
  start_nginx "$tree"
}

# A client patched to 102, then damaged: a changed, a missing and a truncated
# file, beside a file of the player's own; 101 and 102 served.
make_damaged_client() {  # [group nation type]
  make_client "${1:-0}" "${2:-81}" "${3:-1001}" 102
  make_version_files 101 300000
  make_version_files 102 300000
  make_tree 101 102
  cp -r "$work/v102/." "$client/"
  echo "changed by a mod" >"$client/data/a.dat"
  rm "$client/Online/b.dat"
  truncate -s 1000 "$client/data/big.dat"
  echo "the player's own" >"$client/data/my-notes.txt"
  start_nginx "$tree"
  start_versiond "100, 101, 102"
}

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

# A signed text without its signature lines.
body_of() { sed '/^signature\t/,$d' "$1"; }

run_text() { sed -n "s/^0*$1\t//p" "$src_dir/samples/gts/English/Run.tsv"; }
error_text() { sed -n "s/^$1\t//p" "$src_dir/samples/gts/ErrorText_Eng.tsv" | sed 's/\\\\/\\/g'; }

wait_for_size() {  # file bytes: waits up to 20 s for the file to grow past the size
  for _ in $(seq 400); do
    [ -s "$1" ] && [ "$(stat -c %s "$1")" -gt "$2" ] && return 0
    sleep 0.05
  done
  return 1
}

# --- the client after a run ------------------------------------------------

expect_not_launched() { [ ! -e "$client/launched.txt" ] || fail "the client was started"; }
expect_launched_with_ticket() {
  # Under Wine the client is started without waiting for it: its mark may
  # come after the launcher ended (launched_wait: tenths of a second).
  for _ in $(seq $((${launched_wait:-50} * 2))); do [ -s "$client/launched.txt" ] && break; sleep 0.05; done
  [ -s "$client/launched.txt" ] || fail "the client was not started"
  tr -d '\r' <"$client/launched.txt" | grep -qE '^ -AX:[0-9A-F]{28}$' || fail "bad parameters: $(cat "$client/launched.txt")"
}
expect_same_files() {  # version folder
  (cd "$1" && find . -type f) | while read -r f; do
    cmp -s "$1/$f" "$client/$f" || fail "$f differs from $(basename "$1")"
  done
}
expect_version() {  # version
  cmp -s "$client/Online/vsn.dat" <(version_file "$1") || fail "the client is not at version $1"
}
# Bytes the run fetched from the patch tree's files, and the requests.
fetched_bytes() { files_bytes "$work/nginx/access.log"; }
pack_bytes() { awk '/^GET \/files\/\.chunks\/.*\.pack / { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$work/nginx/access.log"; }
pack_requests() { grep -c '^GET /files/\.chunks/.*\.pack ' "$work/nginx/access.log" || true; }
