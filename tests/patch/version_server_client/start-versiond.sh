#!/bin/sh
# Starts tolmark-versiond on a free loopback port for the tests and writes its
# port and process id to STATE_DIR/versiond.port and STATE_DIR/versiond.pid.
# usage: start-versiond.sh VERSIOND CONFIG STATE_DIR
set -eu
versiond=$1 config=$2 state=$3
if [ ! -x "$versiond" ]; then
  echo "start-versiond: $versiond not found (build the native tolmark-versiond first)" >&2
  exit 1
fi
mkdir -p "$state"
rm -f "$state/versiond.port" "$state/versiond.pid"
# Detached from CTest's pipes, or CTest would wait for the server to end.
"$versiond" --listen 127.0.0.1:0 --config "$config" --idle-timeout 5 \
  </dev/null >"$state/versiond.out" 2>"$state/versiond.log" &
pid=$!
echo "$pid" >"$state/versiond.pid"
for _ in $(seq 100); do
  line=$(head -n 1 "$state/versiond.out" 2>/dev/null || true)
  case "$line" in
    "listening on "*) echo "${line##*:}" >"$state/versiond.port"; exit 0 ;;
  esac
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
echo "start-versiond: the server did not start" >&2
cat "$state/versiond.log" >&2
kill "$pid" 2>/dev/null || true
exit 1
