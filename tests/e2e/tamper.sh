# Tampering with a published patch tree, as a network path, a mirror or a
# cache could (sourced by the end-to-end scripts, which define $bin, $work,
# $tree and fail): each kind leaves a tree the launcher must refuse.
#   tamper KIND   (archive-swapped row-added delete-list other-key
#                  older-version missing-manifest)
# Versions 101 and 102 must stand published in $tree, signed with the sample key.

unverified_text="The patch files could not be verified"

sign_other() {  # versions... : the manifests of the tree signed by another key
  local other=$work/other
  "$bin/tolmark-patchset" keygen --secret "$work/other.key" >/dev/null
  mkdir -p "$other/lists"
  for v in "$@"; do
    sed '/^signature\t/,$d' "$tree/lists/$v.manifest" | "$bin/tolmark-sign-text" "$work/other.key" \
      >"$other/lists/$v.manifest"
  done
}

# A zip archive of one member ($2, content $3) at $1.
make_zip() { (cd "$(mktemp -d "$work/zip.XXXX")" && mkdir -p "$(dirname "$2")" && printf '%s' "$3" >"$2" && zip -q -X "$1" "$2"); }

tamper() {
  case $1 in
    archive-swapped)
      # Another valid archive, with the list's digest column made to match it.
      local zipfile=$work/evil.zip
      make_zip "$zipfile" a.dat "evil content"
      cp "$zipfile" "$tree/files/data/a.dat.v102.zip"
      local digest; digest=$("$bin/tolmark-patch-digest" "$tree/files/data/a.dat.v102.zip")
      awk -F'\t' -v d="$digest" 'BEGIN { OFS = "\t" } $3 == "a.dat" { $5 = d } { print }' "$tree/lists/102" >"$work/list"
      cp "$work/list" "$tree/lists/102" ;;
    row-added)
      printf '9\tevil.exe.zip\tevil.exe\t\\\t1\t0\t0\t0\n' >>"$tree/lists/102" ;;
    delete-list)
      # Both names: a launcher with the key reads the version's own copy.
      printf 'data\\a.dat\r\nkeep.dat\r\n' >"$tree/notice/delete.txt"
      cp "$tree/notice/delete.txt" "$tree/notice/delete.102.txt" ;;
    other-key)
      sign_other 101 102
      cp "$work/other/lists/101.manifest" "$work/other/lists/102.manifest" "$tree/lists/" ;;
    older-version)
      cp "$tree/lists/101" "$tree/lists/102"
      cp "$tree/lists/101.manifest" "$tree/lists/102.manifest" ;;
    missing-manifest)
      rm "$tree/lists/102.manifest" ;;
  esac
}


# The trust state is the launcher's own record of what it trusted, not a client file.
client_checksums() {
  (cd "$client" && find . -type f -not -path './Temporary*' -not -path ./Online/trust.dat -not -path ./Online/trust.root |
    sort | xargs md5sum)
}

# The client at 100 with a file of the player's own and an older a.dat,
# versions 101 and 102 published (an honest copy kept), the tree tampered
# with as $1 says and served; the client's checksums in $client_sums.
prepare_tampered() {
  make_client 0 81 1001 100
  echo "the player's own file" >"$client/keep.dat"
  mkdir -p "$client/data"; echo "a.dat before patching" >"$client/data/a.dat"
  make_version_files 101
  make_version_files 102
  make_tree 101 102
  cp -r "$tree" "$work/honest"
  tamper "$1"
  start_nginx "$tree"
  start_versiond "100, 101, 102"
  client_sums=$(client_checksums)
}

restore_honest_tree() { rm -rf "$tree" && cp -r "$work/honest" "$tree"; }
