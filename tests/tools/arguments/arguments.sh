#!/usr/bin/env bash
# arguments.sh CASE BIN_DIR: the programs' argument errors, their --help
# exit statuses, and tolmark-versiond on a host name.
set -u
case_name=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# One row: status|program and arguments (split on blanks)|the one line on stderr.
# Each refusal names the argument and points to --help, in one line, and the
# program writes nothing.
errors_table() {
  cat <<'TABLE'
2|tolmark-patchset|tolmark-patchset: a publication needs --version, --tree and --files (see tolmark-patchset --help)
2|tolmark-patchset --version 5 --files c|tolmark-patchset: a publication needs --tree, the patch tree's folder (see tolmark-patchset --help)
2|tolmark-patchset --version 5 --tree|tolmark-patchset: --tree needs the patch tree's folder (see tolmark-patchset --help)
2|tolmark-patchset --version 0 --tree t --files c|tolmark-patchset: --version needs a version number from 1 to 2147483647, not "0" (see tolmark-patchset --help)
2|tolmark-patchset --version 2147483648 --tree t --files c|tolmark-patchset: --version needs a version number from 1 to 2147483647, not "2147483648" (see tolmark-patchset --help)
2|tolmark-patchset --version 12x --tree t --files c|tolmark-patchset: --version needs a version number from 1 to 2147483647, not "12x" (see tolmark-patchset --help)
2|tolmark-patchset --version 5 --tree t --files c --codepage 1|tolmark-patchset: --codepage needs a code page: 1252, 949, 1250 to 1258, 874, 932, 936 or 950, not "1" (see tolmark-patchset --help)
2|tolmark-patchset --version 5 --tree t --files c --chunk-threshold -1|tolmark-patchset: --chunk-threshold needs a byte count, 0 for no chunks, not "-1" (see tolmark-patchset --help)
2|tolmark-patchset --version 5 --tree t --files c --dryrun|tolmark-patchset: unknown option --dryrun (see tolmark-patchset --help)
2|tolmark-patchset chek --tree t|tolmark-patchset: "chek" is neither a command nor an option (see tolmark-patchset --help)
2|tolmark-patchset refresh --tree t|tolmark-patchset: refresh needs --sign-key, a secret key file made by keygen (see tolmark-patchset --help)
2|tolmark-patchset refresh --tree t --sign-key|tolmark-patchset: --sign-key needs a secret key file made by keygen (see tolmark-patchset --help)
2|tolmark-patchset refresh --tree t --sign-key k --expires-days 400|tolmark-patchset: --expires-days needs a number of days from 1 to 366, not "400" (see tolmark-patchset --help)
2|tolmark-patchset refresh --tree t --sign-key k --expire 4|tolmark-patchset: unknown option --expire (see tolmark-patchset --help)
2|tolmark-patchset rotate --tree t --timestamp-key k|tolmark-patchset: rotate needs --root, a root file signed by root-sign (see tolmark-patchset --help)
2|tolmark-patchset root-make --out r|tolmark-patchset: root-make needs --version, the root's version, 2 or above (see tolmark-patchset --help)
2|tolmark-patchset root-make --out r --version 1|tolmark-patchset: --version needs the root's version, 2 or above, not "1" (see tolmark-patchset --help)
2|tolmark-patchset root-make --out r --version 2 --root-threshold x|tolmark-patchset: --root-threshold needs a number of keys from 1 to the role's, not "x" (see tolmark-patchset --help)
2|tolmark-patchset root-sign --file r|tolmark-patchset: root-sign needs --sign-key, a secret key file made by keygen (see tolmark-patchset --help)
2|tolmark-patchset keygen|tolmark-patchset: keygen needs --secret, a file to write the secret key to (see tolmark-patchset --help)
2|tolmark-versiond|tolmark-versiond: --config is needed: a config file (see tolmark-versiond --help)
2|tolmark-versiond --config c --listen 4012|tolmark-versiond: --listen needs ADDR:PORT, such as 0.0.0.0:4011, [::1]:4011 or localhost:4012, not "4012" (see tolmark-versiond --help)
2|tolmark-versiond --config c --listen|tolmark-versiond: --listen needs ADDR:PORT, such as 0.0.0.0:4011, [::1]:4011 or localhost:4012 (see tolmark-versiond --help)
2|tolmark-versiond --config c --idle-timeout 0|tolmark-versiond: --idle-timeout needs a number of seconds from 1 up, not "0" (see tolmark-versiond --help)
2|tolmark-versiond --bogus|tolmark-versiond: unknown option --bogus (see tolmark-versiond --help)
64|tolmark-launch --parallel 9|tolmark-launch: --parallel needs a number from 1 to 4, not "9" (see tolmark-launch --help)
64|tolmark-launch --answer|tolmark-launch: --answer needs yes or no (see tolmark-launch --help)
64|tolmark-launch --speed 1M|tolmark-launch: unknown option --speed (see tolmark-launch --help)
2|tolmark-pack|tolmark-pack: no command given (see tolmark-pack --help)
2|tolmark-pack pack f c --method lz4|tolmark-pack: --method needs lzo or zlib, not "lz4" (see tolmark-pack --help)
2|tolmark-pack pack f c --key|tolmark-pack: --key needs a 32-bit number (see tolmark-pack --help)
2|tolmark-pack list|tolmark-pack: list takes one container (see tolmark-pack --help)
2|tolmark-optfile d|tolmark-optfile: --level is needed: developer, administrator or service (see tolmark-optfile --help)
2|tolmark-optfile --level boss d|tolmark-optfile: --level needs developer, administrator or service, not "boss" (see tolmark-optfile --help)
2|tolmark-optfile --level service -o|tolmark-optfile: -o needs a file (see tolmark-optfile --help)
2|tolmark-ticket|tolmark-ticket: a command is needed: decode or encode (see tolmark-ticket --help)
2|tolmark-ticket decode|tolmark-ticket: decode needs one TICKET (see tolmark-ticket --help)
TABLE
}

case_errors() {
  local status command expected
  while IFS='|' read -r status command expected; do
    local dir=$work/run-$RANDOM
    mkdir -p "$dir"
    # shellcheck disable=SC2086
    (cd "$dir" && exec "$bin"/$command) >"$dir/.out" 2>"$dir/.err" </dev/null
    local got=$?
    [ "$got" = "$status" ] || fail "$command: exit $got, not $status"
    [ "$(cat "$dir/.err")" = "$expected" ] || fail "$command: said $(cat "$dir/.err")"
    [ "$(wc -l <"$dir/.err")" = 1 ] || fail "$command: more than one line on stderr"
    [ ! -s "$dir/.out" ] || fail "$command: wrote to stdout: $(cat "$dir/.out")"
    [ -z "$(ls -A "$dir" | grep -v '^\.out$\|^\.err$')" ] || fail "$command: wrote $(ls -A "$dir")"
  done < <(errors_table)
}

# Every status a program can give is in its --help, under "exit status".
case_help-statuses() {
  local row program statuses
  for row in "tolmark-patchset:0 1 2" "tolmark-versiond:0 1 2" "tolmark-launch:0 1 2 3 4 5 6 7 8 9 64" \
             "tolmark-pack:0 1 2" "tolmark-optfile:0 1 2" "tolmark-ticket:0 1 2"; do
    program=${row%%:*}
    statuses=${row#*:}
    local help
    help=$("$bin/$program" --help) || fail "$program --help: exit $?"
    local listed=${help#*exit status}
    [ "$listed" != "$help" ] || fail "$program --help lists no exit status"
    [ "$program" != tolmark-patchset ] || [ "$("$bin/$program" refresh --tree t --help)" = "$help" ] ||
      fail "tolmark-patchset refresh --help is not the help"
    for s in $statuses; do
      grep -qE "(^|[ :,])$s " <<<"$listed" || fail "$program --help does not list exit status $s"
    done
  done
}

# --listen takes a host name: the server listens on its address and answers.
case_versiond-host-name() {
  printf 'notice = http://127.0.0.1/notice\nlists = http://127.0.0.1/lists\nfiles = http://127.0.0.1/files\nversions = 7\n' \
    >"$work/versiond.conf"
  "$bin/tolmark-versiond" --config "$work/versiond.conf" --listen localhost:0 >"$work/out" 2>"$work/log" &
  local pid=$!
  local line=""
  for _ in $(seq 50); do
    line=$(head -n 1 "$work/out")
    [ -n "$line" ] && break
    sleep 0.1
  done
  local port=${line##*:}
  case $line in
    "listening on 127.0.0.1:"* | "listening on ::1:"*) ;;
    *) fail "versiond on localhost:0 said: $line $(cat "$work/log")" ;;
  esac
  local host=127.0.0.1
  [ "${line#listening on ::1}" = "$line" ] || host=::1
  local bytes
  bytes=$(exec 3<>"/dev/tcp/$host/$port" && printf 5 >&3 && head -c 948 <&3 | wc -c)
  [ "$bytes" = 948 ] || fail "versiond on $line answered $bytes bytes"
  kill "$pid"
  wait "$pid"
  "$bin/tolmark-versiond" --config "$work/versiond.conf" --listen no-such-host.invalid:0 2>"$work/err"
  [ $? = 1 ] || fail "an unknown host name: not exit 1"
  grep -q '^tolmark-versiond: --listen no-such-host.invalid:0: cannot resolve "no-such-host.invalid"' "$work/err" ||
    fail "an unknown host name: $(cat "$work/err")"
}

"case_$case_name"
[ "$failures" = 0 ] || exit 1
echo "ok: $case_name"
