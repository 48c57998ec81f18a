#!/usr/bin/env bash
# Starts and stops the test servers of the patch engine's tests, as CTest
# fixtures. Each server gets a state folder holding its port, pid and log;
# nginx serves STATE/www and the fault server the folder it is given
# (the same one, so both serve one patch tree).
#   fixture.sh start-nginx STATE
#   fixture.sh start-fault STATE FAULT_HTTPD WWW
#   fixture.sh stop STATE
set -euo pipefail
cmd=$1 state=$2
mkdir -p "$state"
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/patch-site.sh"
fail() { echo "$*" >&2; exit 1; }

wait_for_port() {  # file pid
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# nginx serving STATE/www, started by the demo's and end-to-end tests' helper.
start_nginx_fixture() {
  local www=$state/www
  mkdir -p "$www"
  rm -f "$state/port"
  pids=()
  nginx_state=$state
  start_nginx "$www"
  echo "${pids[-1]}" >"$state/pid"
  echo "$nginx_port" >"$state/port"
}

start_fault() {
  local httpd=$1 www=$2
  mkdir -p "$www"
  rm -f "$state/port"
  "$httpd" --root "$www" --log "$state/requests.log" --port-file "$state/port" </dev/null >/dev/null 2>&1 &
  local pid=$!
  echo "$pid" >"$state/pid"
  wait_for_port "$state/port" "$pid"
}

case $cmd in
  start-nginx) start_nginx_fixture ;;
  start-fault) start_fault "$3" "$4" ;;
  stop)
    if [ -s "$state/pid" ]; then
      pid=$(cat "$state/pid")
      if [ -s "$state/nginx.conf" ]; then kill -QUIT "$pid" 2>/dev/null || true; else kill "$pid" 2>/dev/null || true; fi
      rm -f "$state/pid" "$state/port"
    fi ;;
  *) echo "usage: fixture.sh start-nginx|start-fault|stop STATE [FAULT_HTTPD]" >&2; exit 2 ;;
esac
