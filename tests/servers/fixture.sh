#!/usr/bin/env bash
# Starts and stops the test servers of the patch engine's tests, as CTest
# fixtures. Each server gets a state folder holding its port, pid and log;
# nginx serves STATE/www and the fault server the folder it is given
# (the same one, so both serve one patch tree).
#   fixture.sh start-nginx STATE FAULT_HTTPD
#   fixture.sh start-fault STATE FAULT_HTTPD WWW
#   fixture.sh stop STATE
set -euo pipefail
cmd=$1 state=$2
mkdir -p "$state"

wait_for_port() {  # file pid
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

start_nginx() {
  local httpd=$1 www=$state/www
  mkdir -p "$www" "$state/tmp"
  for _ in 1 2 3 4 5; do
    local port; port=$("$httpd" --free-port)
    cat >"$state/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  log_format ranges '\$request_method \$request_uri range=\$http_range status=\$status bytes=\$body_bytes_sent';
  access_log $state/access.log ranges;
  client_body_temp_path $state/tmp/body;
  proxy_temp_path $state/tmp/proxy;
  fastcgi_temp_path $state/tmp/fastcgi;
  uwsgi_temp_path $state/tmp/uwsgi;
  scgi_temp_path $state/tmp/scgi;
  default_type application/octet-stream;
  server { listen 127.0.0.1:$port; root $www; }
}
CONF
    rm -f "$state/port"
    nginx -c "$state/nginx.conf" -p "$state" -e "$state/error.log" </dev/null >/dev/null 2>&1 &
    local pid=$!
    echo "$pid" >"$state/pid"
    for _ in $(seq 100); do
      if ! kill -0 "$pid" 2>/dev/null; then break; fi
      if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
        echo "$port" >"$state/port"
        return 0
      fi
      sleep 0.05
    done
    kill -QUIT "$pid" 2>/dev/null || true
  done
  echo "nginx did not start; see $state/error.log" >&2
  return 1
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
  start-nginx) start_nginx "$3" ;;
  start-fault) start_fault "$3" "$4" ;;
  stop)
    if [ -s "$state/pid" ]; then
      pid=$(cat "$state/pid")
      if [ -s "$state/nginx.conf" ]; then kill -QUIT "$pid" 2>/dev/null || true; else kill "$pid" 2>/dev/null || true; fi
      rm -f "$state/pid" "$state/port"
    fi ;;
  *) echo "usage: fixture.sh start-nginx|start-fault|stop STATE [FAULT_HTTPD]" >&2; exit 2 ;;
esac
