#!/bin/bash
# The scheduled refresh of deploy/: the systemd units pass systemd-analyze
# verify (skipped, exit 77, where it is missing), and the commands of the
# service and of the cron line, run as written against a signed tree, sign
# lists/latest again and hand exactly that file to the upload.
#   deploy.sh BIN_DIR WORK_DIR
set -euo pipefail
bin=$(cd "$1" && pwd) work=$2/deploy
src=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work/client" "$work/fake-bin"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree and the key where the units expect them, moved under $work; the
# installed programs are the built one and a stand-in for rclone that logs
# its arguments.
echo "data" >"$work/client/a.dat"
"$bin/tolmark-patchset" --version 1 --tree "$work/www" --files "$work/client" \
  --sign-key "$src/samples/signing/sample.key" >/dev/null
cp "$src/samples/signing/sample.key" "$work/timestamp.key"
cat >"$work/fake-bin/rclone" <<FAKE
#!/bin/sh
printf '%s\n' "\$@" >"$work/rclone.args"
FAKE
chmod +x "$work/fake-bin/rclone"
ln -s "$bin/tolmark-patchset" "$work/fake-bin/tolmark-patchset"

moved() {  # the text of a deploy file with its paths moved under $work
  sed -e "s|/srv/tolmark/www|$work/www|g" -e "s|/etc/tolmark/timestamp.key|$work/timestamp.key|g" \
      -e "s|/etc/tolmark/rclone.conf|$work/rclone.conf|g" -e "s|/usr/local/bin/|$work/fake-bin/|g" \
      -e "s|/usr/bin/rclone|$work/fake-bin/rclone|g" "$src/deploy/$1"
}

sequence() { awk -F'\t' '$1 == "sequence" { print $2 }' "$work/www/lists/latest"; }

expect_refreshed() {  # what: lists/latest signed again and the upload given it alone
  local before=$1 what=$2
  [ "$(sequence)" -eq $((before + 1)) ] || fail "$what: lists/latest not signed again"
  grep -qx "copyto" "$work/rclone.args" || fail "$what: rclone not asked to copy one file"
  grep -qx "$work/www/lists/latest" "$work/rclone.args" || fail "$what: the upload is not lists/latest"
  grep -qx "cdn:tolmark/lists/latest" "$work/rclone.args" || fail "$what: the upload goes elsewhere"
  grep -qx "Cache-Control: public, max-age=60" "$work/rclone.args" || fail "$what: no short cache header"
  rm -f "$work/rclone.args"
}

# The cron line: five time fields, the user, then the command.
line=$(moved tolmark-refresh.cron | grep -v '^#' | grep -Ev '^[A-Z_]+=' | grep .)
[ "$(printf '%s\n' "$line" | wc -l)" -eq 1 ] || fail "the cron file holds more than one job"
read -r m h dom mon dow user command <<<"$line"
[ "$user" = tolmark ] || fail "the cron job does not run as tolmark"
before=$(sequence)
PATH="$work/fake-bin:$PATH" sh -c "$command" >/dev/null
expect_refreshed "$before" "cron"

# The service's ExecStart lines, one after another as systemd runs a
# oneshot, with its Environment= values.
service=$(moved tolmark-refresh.service)
env_lines=$(printf '%s\n' "$service" | sed -n 's/^Environment=//p')
before=$(sequence)
while IFS= read -r exec; do
  (eval "export $(printf '%s\n' "$env_lines" | tr '\n' ' ')"; eval "$exec") >/dev/null
done < <(printf '%s\n' "$service" | sed -n 's/^ExecStart=//p' | sed 's/\${\([A-Z_]*\)}/"$\1"/g')
expect_refreshed "$before" "service"

if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze missing: units not verified"
  exit 77
fi
mkdir -p "$work/units"
moved tolmark-refresh.service >"$work/units/tolmark-refresh.service"
cp "$src/deploy/tolmark-refresh.timer" "$work/units/"
out=$(cd "$work/units" && systemd-analyze verify ./tolmark-refresh.timer ./tolmark-refresh.service 2>&1) ||
  fail "systemd-analyze verify: $out"
[ -z "$out" ] || fail "systemd-analyze verify warns: $out"
echo "ok"
