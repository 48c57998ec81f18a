# Shell helpers for the benchmarks that patch a client with tolmark-launch
# itself (sourced, not run): a client folder as the launcher needs it, a
# version server naming a set's versions, one timed run checked byte for
# byte, and a loopback listener that accepts connections and never answers.
# The sourcing script defines fail(), a pids array, native and windows (the
# build folders) and has sourced scripts/lib/patch-site.sh (le32).

# A client folder at the version whose files lie in FROM: the sample
# containers, the stand-in client (WHERE native or wine) as Tolmark.exe,
# ntn.con, and the game files. With LINK "link" the game files are hard
# links to FROM's, for clients of many GiB on a disk without room for a
# copy: the launcher installs every file it writes by a rename, so FROM's
# files keep their bytes (the version file aside, should it be rewritten).
launcher_client() {  # folder from where [link]
  local folder=$1 from=$2 where=$3
  # Under Wine the stand-in client of the run before may still be writing.
  for _ in $(seq 50); do rm -rf "$folder" 2>/dev/null && break; sleep 0.1; done
  [ ! -e "$folder" ] || fail "$folder could not be emptied"
  mkdir -p "$folder/Online"
  cp "$native/samples/System.gts" "$native/samples/System.gcs" "$folder/"
  if [ "$where" = wine ]; then cp "$windows/bin/Tolmark.exe" "$folder/Tolmark.exe"
  else cp "$native/bin/Tolmark" "$folder/Tolmark.exe"; fi
  { le32 1001; le32 0; le32 81; le32 1001; } >"$folder/Online/ntn.con"
  if [ "${4:-}" = link ]; then cp -rl "$from/." "$folder/"; else cp -r "$from/." "$folder/"; fi
}

# Every file of TO byte for byte in FOLDER (the launcher's own files and
# what the stand-in client writes are left aside).
launcher_check() {  # folder to what
  local f
  while IFS= read -r f; do
    cmp -s "$2/$f" "$1/$f" || fail "$3: $f differs from $2 (kept in $1)"
  done < <(cd "$2" && find . -type f)
}

# tolmark-versiond naming VERSIONS ("1, 2") of the tree under BASE (an
# address whose notice/, lists/ and files/ are served); sets versiond_port.
launcher_versiond() {  # base versions state-prefix
  local out=$3.out
  printf 'notice = %s/notice\nlists = %s/lists\nfiles = %s/files\nversions = %s\n' "$1" "$1" "$1" "$2" >"$3.conf"
  "$native/bin/tolmark-versiond" --config "$3.conf" --listen 127.0.0.1:0 >"$out" 2>&1 </dev/null &
  pids+=("$!")
  versiond_port=""
  for _ in $(seq 100); do
    versiond_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
    [ -n "$versiond_port" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  fail "tolmark-versiond did not start"
}

launcher_command() {  # where
  if [ "$1" = wine ]; then echo wine "$windows/bin/tolmark-launch.exe"; else echo "$native/bin/tolmark-launch"; fi
}

# One run of the launcher to its end in FOLDER, asking the version server on
# PORT: "seconds peak-KB" appended to TIMES; fails unless the client was
# started. The output is kept in FOLDER.out and FOLDER.err.
launcher_timed() {  # where folder port times args...
  local where=$1 folder=$2 port=$3 times=$4 status=0
  shift 4
  # shellcheck disable=SC2046
  (cd "$folder" && exec /usr/bin/time -f "%e %M" -o "$folder.time" $(launcher_command "$where") --answer yes \
    --version-port "$port" "$@" >"$folder.out" 2>"$folder.err") || status=$?
  [ "$status" -eq 0 ] || { cat "$folder.out" "$folder.err" >&2; fail "tolmark-launch $* ($where) ended with $status"; }
  cat "$folder.time" >>"$times"
  # The shell starts the client without waiting for it under Wine.
  for _ in $(seq 100); do [ -s "$folder/launched.txt" ] && return 0; sleep 0.05; done
  fail "tolmark-launch $* ($where): the client was not started"
}

# A loopback listener that accepts every connection and holds it without
# reading or answering: a mirror that is up and never serves. Sets mute_port.
start_mute_listener() {  # port-file
  rm -f "$1"
  python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(128)
with open(sys.argv[1] + ".new", "w") as f: f.write(str(s.getsockname()[1]))
import os; os.rename(sys.argv[1] + ".new", sys.argv[1])
held = []
while True: held.append(s.accept())
' "$1" </dev/null >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
  [ -s "$1" ] || fail "the listener that never answers did not start"
  mute_port=$(cat "$1")
}

# What the patch that brought a client to VERSION left it for the next one,
# as a player's client holds it (Online/trust.known): that version's
# manifest and the chunk indexes it binds, taken from TREE. A client copied
# from a release folder has none of it, as if installed by hand.
launcher_known() {  # folder tree version
  local known=$1/Online/trust.known manifest=$2/lists/$3.manifest sha
  [ -f "$manifest" ] || return 0
  mkdir -p "$known"
  cp "$manifest" "$known/$3.manifest"
  while IFS=$'\t' read -r _ _ path _ sha; do
    cp "$2/files/$path" "$known/$sha.index"
  done < <(grep $'^chunks\t' "$manifest")
}
