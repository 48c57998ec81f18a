#!/bin/sh
# Stops the server that start-versiond.sh started, by its process id.
# usage: stop-versiond.sh STATE_DIR
set -eu
state=$1
[ -f "$state/versiond.pid" ] || exit 0
pid=$(cat "$state/versiond.pid")
kill "$pid" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
rm -f "$state/versiond.pid" "$state/versiond.port"
