#!/usr/bin/env bash
# The engine patches over https: nginx with a certificate from an authority
# made for this run alone (trusted by the patch driver through --ca-file,
# never by the machine), a signed patch tree, and the driver checking it.
#   https.sh BIN_DIR WORK_DIR
set -euo pipefail
bin=$1 work=$2/https
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
rm -rf "$work"
mkdir -p "$work/tls"
pids=()
. "$src_dir/scripts/lib/patch-site.sh"
nginx_state=$work/nginx
trap stop_started EXIT
fail() { echo "FAIL [https]: $*" >&2; exit 1; }

# A certificate authority and a server certificate for 127.0.0.1.
tls=$work/tls
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tolmark test authority" \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName = IP:127.0.0.1\n' >"$tls/san.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
  -extfile "$tls/san.ext" -out "$tls/server.pem" 2>/dev/null

# Versions 1 and 2, signed with the sample key.
for v in 1 2; do
  mkdir -p "$work/v$v/Online" "$work/v$v/data"
  version_file "$v" >"$work/v$v/Online/vsn.dat"
  echo "a.dat of version $v" >"$work/v$v/data/a.dat"
  head -c 300000 /dev/urandom >"$work/v$v/data/big.dat"
  echo "notes $v" >"$work/notes$v"
done
"$bin/tolmark-patchset" --version 2 --tree "$work/tree" --files "$work/v2" --previous "$work/v1" \
  --notes "$work/notes2" --sign-key "$src_dir/samples/signing/sample.key" >/dev/null
key=$(sed -n 's/^public_key *= *//p' "$src_dir/deploy/deployment.ini")

nginx_tls=$tls start_nginx "$work/tree"
base=https://127.0.0.1:$nginx_port
patch() {  # extra driver arguments...
  rm -rf "$work/install"; cp -r "$work/v1" "$work/install"
  "$bin/tolmark-patch-driver" --install "$work/install/" --local 1 --versions 1,2 --key "$key" \
    --notice "$base/notice" --lists "$base/lists" --files "$base/files" "$@" >"$work/out.txt" 2>&1
}

# An authority nobody trusts is refused: the connection is really checked.
if patch; then fail "a certificate of an untrusted authority was accepted"; fi
patch --ca-file "$tls/ca.pem" || { cat "$work/out.txt" >&2; fail "the patch over https failed"; }
diff -r "$work/v2" "$work/install" -x "Temporary ZeruVoroz" >/dev/null || fail "the client is not version 2"
grep -q "GET /files/data/big.dat.v2.zip" "$nginx_state/access.log" || fail "nginx served no archive"
echo "PASS [https]"
