# Shell helpers shared by the demo and the end-to-end tests (sourced, not
# run): a loopback nginx serving a patch tree, the little-endian words of
# the client's version file, and clean stopping of what they started.
# The sourcing script defines fail() and a pids array; start_nginx writes
# its files under $nginx_state and sets nginx_port.

port_taken() { (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null; }

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
# "Online\vsn.dat" holds the bitwise complement of the version.
version_file() { le32 $((~$1 & 0xFFFFFFFF)); }

# nginx on a free loopback port serving $1; extra http-level lines in $2.
# Its access log shows each request's Range header. With nginx_tls set to a
# folder holding server.pem and server.key, it speaks https.
start_nginx() {
  local root=$1 extra=${2:-} state=${nginx_state:?} tls=""
  [ -n "${nginx_tls:-}" ] && tls="ssl; ssl_certificate $nginx_tls/server.pem; ssl_certificate_key $nginx_tls/server.key"
  mkdir -p "$state/tmp"
  for _ in 1 2 3 4 5 6 7 8; do
    local port=$((20000 + RANDOM % 40000))
    port_taken "$port" && continue
    cat >"$state/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log;
events { worker_connections 64; }
http {
  log_format ranges '\$request_method \$request_uri range=\$http_range status=\$status bytes=\$body_bytes_sent conn=\$connection';
  access_log $state/access.log ranges;
  client_body_temp_path $state/tmp/body;
  proxy_temp_path $state/tmp/proxy;
  fastcgi_temp_path $state/tmp/fastcgi;
  uwsgi_temp_path $state/tmp/uwsgi;
  scgi_temp_path $state/tmp/scgi;
  default_type application/octet-stream;
  # A kept-alive connection serves a whole patch, however many files: the
  # tests and the benchmark count connections per transfer slot.
  keepalive_requests 1000000;
  $extra
  server { listen 127.0.0.1:$port $tls; root $root; }
}
CONF
    rm -f "$state/nginx.pid"
    PATH=/usr/sbin:$PATH nginx -c "$state/nginx.conf" -p "$state" -e "$state/error.log" </dev/null >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 60); do
      kill -0 "$pid" 2>/dev/null || break
      # nginx writes its pid file once it holds its port: a port that
      # answers before then may be another program's that took it first.
      if [ -s "$state/nginx.pid" ] && port_taken "$port"; then pids+=("$pid"); nginx_port=$port; return 0; fi
      sleep 0.05
    done
    kill -QUIT "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  fail "nginx did not start (see $state/error.log)"
}

# Bytes of /files/ in an access log of start_nginx's.
files_bytes() { awk '/^GET \/files\// { sub("bytes=", "", $5); s += $5 } END { print s + 0 }' "$1"; }

# Stops every process in pids: nginx gracefully, the others with TERM.
stop_started() {
  for p in "${pids[@]}"; do
    if [ "$(cat /proc/"$p"/comm 2>/dev/null)" = nginx ]; then kill -QUIT "$p" 2>/dev/null || true
    else kill -TERM "$p" 2>/dev/null || true; fi
  done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
