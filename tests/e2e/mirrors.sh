# Mirrors that fail (sourced by e2e.sh, which defines the helpers): the
# signed record names several mirrors, and some of them fail one kind of
# file in one way. Whatever the failure and whatever the file, the file
# moves to the next mirror; a mirror that failed is asked last for the rest
# of the run; the player hears of it only when every mirror failed the
# file, and then exactly as from one server.
#
# One row of the table is one case, "mirrors-ROW": the kind of file the bad
# mirrors fail, then the mirrors in the record's order. A mirror is one of
#   refused          a loopback port where nothing listens
#   good             nginx serving the tree
#   tampered         the tree with the kind's file changed (fails its check)
#   older            the tree with the record before the last one
#   MODE             tolmark-fault-httpd's mode (status-500, stall-5000,
#                    trickle-200, drop-10, badlen-100, endless-N, mute),
#                    misbehaving only for the kind's files
# Kinds: list (lists/102), manifest (and the version index), notice, record (lists/latest), root
# (lists/root/N), index (a chunk index), archive, pack (a chunk pack's
# ranges), all (every file). For record, root and all the client trusted
# the mirrors in an earlier run and the version server names the first
# mirror; otherwise the version server names nginx and the record's mirrors
# take over once it is trusted.
#
# Every run ends a transfer silent or slower than 1 KiB/s for one second
# (--rate-window), so a failing mirror costs a second, not a minute.

mirror_rows=(
  # row                    kind      mirrors
  "list-refused            list      refused good"
  "list-mixed              list      trickle-200 stall-5000 drop-10 good"
  "list-all-bad            list      status-500 drop-10"
  "manifest-500            manifest  status-500 good"
  "manifest-tampered       manifest  tampered endless-20000000 good"
  "manifest-all-bad        manifest  tampered tampered"
  "notice-stall            notice    stall-5000 good"
  "notice-mixed            notice    badlen-100 endless-20000000 status-404 good"
  "notice-all-bad          notice    drop-10 badlen-100"
  "record-older            record    older good"
  "record-mixed            record    trickle-200 tampered refused stall-5000 good"
  "record-all-bad          record    older stall-5000"
  "root-mixed              root      drop-10 endless-20000000 good"
  "index-404               index     status-404 good"
  "index-mixed             index     tampered stall-5000 good"
  "index-all-bad           index     drop-10 status-500"
  "archive-slow-mixed      archive   trickle-200 stall-5000 drop-10 good"
  "archive-broken-mixed    archive   badlen-100 endless-20000000 tampered refused status-404 good"
  "archive-all-bad         archive   drop-10 stall-5000 status-500"
  "pack-stall              pack      stall-5000 good"
  "pack-mixed              pack      status-500 trickle-200 tampered good"
  "pack-all-bad            pack      drop-10 badlen-100"
  "mute-archives           archive   mute good"
  "mute-everything         all       mute good"
  "all-good                all       good good"
)

mirror_slots=4

# The path pattern (below the mirror) of each kind's files.
kind_pattern() {
  case $1 in
    list) echo '^lists/102$' ;;
    manifest) echo '^lists/([0-9]+\.manifest$|index/)' ;;
    notice) echo '^notice/' ;;
    record) echo '^lists/latest$' ;;
    root) echo '^lists/root/' ;;
    index) echo '^files/\.chunks/.*\.index$' ;;
    archive) echo '\.zip$' ;;
    pack) echo '\.pack$' ;;
    all) echo '.' ;;
  esac
}

# The kind's files in a copy of the tree changed as a cache could: the
# middle byte of each inverted (an empty file gains one), the signatures
# left as they were.
tamper_kind() {  # tree kind
  local t=$1 f at byte
  while IFS= read -r f; do
    at=$(($(stat -c %s "$t/$f") / 2))
    byte=$(od -An -tu1 -j "$at" -N 1 "$t/$f" | tr -d ' ')
    # shellcheck disable=SC2059
    printf "\\x$(printf %02x $((${byte:-0} ^ 255)))" | dd of="$t/$f" bs=1 seek="$at" conv=notrunc status=none
  done < <(cd "$t" && find . -type f -printf '%P\n' | grep -E "$(kind_pattern "$2")")
}

# A fault server on loopback serving $2, its misbehaviour limited to $3;
# its port in fault_port, its log $work/$1.log.
start_mirror_server() { start_fault_server "$1" "$2" --only "$3"; }  # name root pattern

# The base address of each mirror of the row, in mirror_bases.
mirror_bases_of() {  # kind mirrors...
  local kind=$1 pattern fault="" tampered="" older="" m
  pattern=$(kind_pattern "$kind")
  shift
  mirror_bases=()
  for m in "$@"; do
    case $m in
      good) mirror_bases+=("http://127.0.0.1:$nginx_port") ;;
      refused) mirror_bases+=("http://127.0.0.1:$("$bin/tolmark-fault-httpd" --free-port)") ;;
      tampered)
        [ -n "$tampered" ] || { start_mirror_server tampered "$work/tree-tampered" "$pattern"; tampered=$fault_port; }
        mirror_bases+=("http://127.0.0.1:$tampered/plain") ;;
      older)
        [ -n "$older" ] || { start_mirror_server older "$work/tree-older" "$pattern"; older=$fault_port; }
        mirror_bases+=("http://127.0.0.1:$older/plain") ;;
      *)
        [ -n "$fault" ] || { start_mirror_server fault "$tree" "$pattern"; fault=$fault_port; }
        mirror_bases+=("http://127.0.0.1:$fault/$m") ;;
    esac
  done
}

# 101 and 102 with a chunked pack changed in two places, and eight small
# files arriving with 102 (archives enough to fill every transfer slot).
publish_mirror_versions() {
  make_pak_version 101 -
  make_pak_version 102 101 600000:80000 2000000:50000:insert
  for i in 1 2 3 4 5 6 7 8; do echo "small file $i of 102" >"$work/v102/data/s$i.dat"; done
}

refresh_mirrors() {
  local args=() b
  for b in "${mirror_bases[@]}"; do args+=(--mirror "$b"); done
  refresh_record "$tree" "${args[@]}"
}

# The trees beside the honest one: the kind's files tampered with, and the
# record replaced by the one before it.
copy_bad_trees() {  # kind
  rm -rf "$work/tree-tampered" "$work/tree-older"
  cp -r "$tree" "$work/tree-tampered"
  tamper_kind "$work/tree-tampered" "$1"
  cp -r "$tree" "$work/tree-older"
  cp "$work/older-latest" "$work/tree-older/lists/latest"
}

run_mirrors_launcher() { run_launcher --rate-window 1000 --parallel "$mirror_slots"; }

# The kind's files each misbehaving mirror of the row was asked for, one
# line per mirror: "<mirror> <requests>" (a refused port logs nothing).
bad_mirror_requests() {  # kind mirrors...
  local pattern m log mode
  pattern=$(kind_pattern "$1")
  shift
  for m in "$@"; do
    case $m in
      good | refused) continue ;;
      tampered | older) log=$work/$m.log mode=plain ;;
      *) log=$work/fault.log mode=$m ;;
    esac
    echo "$m $(sed -n "s|^/$mode/\([^ ]*\) range=.*|\1|p" "$log" 2>/dev/null | grep -cE "$pattern")"
  done | sort -u
}

# The kind's files the run asked for, under whichever mirror.
kind_files_asked() {  # kind
  cat "$work"/*.log "$work/nginx/access.log" 2>/dev/null | sed -n 's|^\(GET \)\{0,1\}/\([^ ]*\) range=.*|\2|p' |
    sed 's|^[a-z]*-[0-9]*/||; s|^plain/||; s|^mute/||' | grep -E "$(kind_pattern "$1")" | sort -u | wc -l
}

# Every misbehaving mirror was asked for the kind's files. With a good
# mirror, a failed one is asked last for the rest of the run: one that
# fails every file is asked once per transfer slot at most; one that serves
# other files well (and so is asked first again) is still not asked for
# every file of a kind that has more files than slots.
expect_bad_mirrors_asked() {  # kind mirrors...
  local kind=$1 m asked files
  files=$(kind_files_asked "$kind") || true
  while read -r m asked; do
    [ "$asked" -gt 0 ] || fail "the $m mirror was never asked for a $kind file"
    [[ " $* " == *" good "* ]] || continue
    if { [ "$kind" = all ] && [ "$asked" -gt "$mirror_slots" ]; } ||
      { [ "$files" -gt "$mirror_slots" ] && [ "$asked" -ge "$files" ]; }; then
      cat "$work"/*.log >&2
      fail "the $m mirror was asked for $asked $kind files of $files after it failed"
    fi
  done < <(bad_mirror_requests "$@")
}

# The pack was built from chunks, never fetched whole, from any mirror.
expect_chunks_built() {
  grep -q "building data\\\\pak.dat from chunks" "$work/err.txt" || fail "no chunk plan: $(cat "$work/err.txt")"
  if cat "$work/nginx/access.log" "$work"/*.log 2>/dev/null | grep -q 'pak\.dat\.v102\.zip'; then
    fail "pak.dat was fetched whole"
  fi
}

case_mirrors() {
  local row="" r name kind
  for r in "${mirror_rows[@]}"; do
    read -r name _ <<<"$r"
    [ "mirrors-$name" = "$case_name" ] && row=$r
  done
  [ -n "$row" ] || fail "no such row"
  local mirrors
  read -r name kind mirrors <<<"$row"
  # shellcheck disable=SC2206
  local list=($mirrors)
  publish_mirror_versions
  tree=$work/tree
  start_nginx "$tree"
  make_client 0 81 1001 101
  cp -r "$work/v101/." "$client/"
  if stored_mirrors_kind "$kind"; then
    mirror_record_case "$kind" "${list[@]}"
  else
    mirror_file_case "$kind" "${list[@]}"
  fi
  run_mirrors_launcher
  expect_mirror_outcome "$kind" "${list[@]}"
}

# The kinds whose mirrors the client must know before the version server
# names one: the record and roots, and every file at once.
stored_mirrors_kind() { [ "$1" = record ] || [ "$1" = root ] || [ "$1" = all ]; }

# 101 and 102 published, the record naming the row's mirrors; the version
# server names nginx.
mirror_file_case() {  # kind mirrors...
  make_tree 101 102
  mirror_bases_of "$@"
  refresh_mirrors
  cp "$tree/lists/latest" "$work/older-latest"
  refresh_mirrors
  copy_bad_trees "$1"
  start_versiond "100, 101, 102"
}

# The client at 101 trusted a record naming the row's mirrors; then 102 is
# published (and root 2, for the root's row: the client walks to it in this
# run), and the version server names the first mirror.
mirror_record_case() {  # kind mirrors...
  local kind=$1
  shift
  make_tree 101
  mirror_bases_of "$kind" "$@"
  refresh_mirrors
  # Older than the one the client will trust.
  cp "$tree/lists/latest" "$work/older-latest"
  refresh_mirrors
  start_versiond "100, 101"
  run_launcher --rate-window 1000
  expect_status 0
  if grep -q "version record refused" "$work/err.txt"; then fail "the first run refused the record: $(cat "$work/err.txt")"; fi
  rm -f "$client/launched.txt"
  if [ "$kind" = root ]; then
    make_root 2 "$sample_key" root-1 root-3
    mkdir -p "$tree/lists/root"
    cp "$work/root2" "$tree/lists/root/2"
  fi
  "$bin/tolmark-patchset" --version 102 --tree "$tree" --files "$work/v102" --notes "$work/notes102.txt" \
    --sign-key "$sample_key" "${publish_args[@]}" >/dev/null
  refresh_mirrors
  [ "$kind" != root ] || grep -qx $'root\t2' "$tree/lists/latest" || fail "the record does not name root 2"
  copy_bad_trees "$kind"
  : >"$work/nginx/access.log"
  rm -f "$work"/fault.log "$work"/tampered.log "$work"/older.log
  local first=${mirror_bases[0]}
  versiond_lists=$first/lists versiond_files=$first/files versiond_notice=$first/notice \
    start_versiond "100, 101, 102"
}

# With a good mirror the patch goes through unseen; with none, the player
# is told what one failing server would tell.
expect_mirror_outcome() {  # kind mirrors...
  local kind=$1
  shift
  expect_bad_mirrors_asked "$kind" "$@"
  if [[ " $* " == *" good "* ]]; then
    expect_status 0
    expect_no_out "[message:"
    expect_launched_with_ticket
    expect_same_files "$work/v102"
    grep -q "version record refused" "$work/err.txt" && fail "the record was refused: $(cat "$work/err.txt")"
    case $kind in index | pack) expect_chunks_built ;; esac
    return 0
  fi
  case $kind in
    record | root)
      # The verified client is played, unpatched, as when no server answers.
      expect_status 0
      expect_no_out "[message:"
      expect_launched_with_ticket
      expect_same_files "$work/v101"
      grep -qF "version record refused: " "$work/err.txt" || fail "no refusal: $(cat "$work/err.txt")" ;;
    index | pack)
      # The file is fetched whole instead, as from one server.
      expect_status 0
      expect_no_out "[message:"
      expect_same_files "$work/v102"
      grep -q 'pak\.dat\.v102\.zip' "$work/nginx/access.log" "$work/fault.log" || fail "pak.dat was not fetched whole" ;;
    *)
      expect_status 3
      expect_not_launched
      expect_same_files "$work/v101"
      local want; want=$(mirror_failure_messages "$kind")
      [ "$(messages)" = "$want" ] || { output >&2; fail "the messages are not: $want"; } ;;
  esac
}

# The message boxes of the run: caption and first line of each.
messages() { output | grep -A1 '^\[message:' | grep -v '^--$'; }

# What the player is shown when the one server there is fails the kind's
# file: the list's read fails, and so does the step that asked for it; a
# manifest refused is not verified; a notice or an archive cannot be read.
mirror_failure_messages() {  # kind
  case $1 in
    list) printf '%s\n' "[message: Tolmark(Brelinvar) Patch]" "$(run_text 54)" \
      "[message: Tolmark(Brelinvar) Launcher Patch]" "Error DownLoadPatchFileListInfo()" ;;
    manifest) printf '%s\n' "[message: Tolmark(Brelinvar) Patch]" "$unverified_text, so nothing more was installed." ;;
    notice) printf '%s\n' "[message: Tolmark(Brelinvar) Patch]" "$(run_text 54)" ;;
    archive) printf '%s\n' "[message: tolmark-launch]" "$(run_text 54)" ;;
  esac
}
