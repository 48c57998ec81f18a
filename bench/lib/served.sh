# Shell helpers for the benchmarks that read nginx's log of a launcher run
# (sourced, not run): a log with each request's end time and duration, the
# bytes served by kind of file, the instant of the first range request, and
# what a run watched by bench/lib/watch_run.py had read before an instant.
# Counts are printed with %.0f, not %d: mawk's %d stops at 2^31 - 1.

# The http-level lines to give start_nginx: a second log, $nginx_state/timed.log,
# "end-time duration status bytes uri range" (range "-" when there is none).
served_log_lines() {
  echo "log_format timed '\$msec \$request_time \$status \$body_bytes_sent \$request_uri \"\$http_range\"';
  access_log ${nginx_state:?}/timed.log timed;"
}

# The bytes of LOG (a timed log) by kind: "lists manifests indexes packs
# archives deltas total requests". Lists are the version lists, the version
# index and the notices; manifests also their deltas (lists/deltas/);
# indexes the chunk indexes and whatever lies under files/.chunks/ that is
# not a pack (their deltas).
served_by_kind() {  # log
  awk '{
      u = $5; b = $4; n++
      if (u ~ /\/files\/\.deltas\//) k = "deltas"
      else if (u ~ /\/files\/\.chunks\/.*\.pack$/) k = "packs"
      else if (u ~ /\/files\/\.chunks\//) k = "indexes"
      else if (u ~ /\/files\//) k = "archives"
      else if (u ~ /\.manifest$/ || u ~ /\/lists\/deltas\//) k = "manifests"
      else k = "lists"
      s[k] += b; t += b
    } END {
      printf "%.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f\n", s["lists"], s["manifests"], s["indexes"], s["packs"], s["archives"], s["deltas"], t, n
    }' "$1"
}

# The wall-clock instant the first request with a Range header began ("" if
# none had one): its end less its duration.
first_range_at() {  # log
  awk '$6 != "\"-\"" { s = $1 - $2; if (f == "" || s < f) f = s } END { if (f != "") printf "%.3f\n", f }' "$1"
}

# "rchar read_bytes" of the last sample of SAMPLES taken before INSTANT (the
# last one of the run when INSTANT is empty).
reads_before() {  # samples instant
  awk -v t="$2" '$1 != "end" && (t == "" || $1 <= t) { r = $2; d = $3 } END { printf "%.0f %.0f\n", r, d }' "$1"
}

# The "end" line of SAMPLES: "start end peak-KB status".
watched_end() {  # samples
  awk '$1 == "end" { print $2, $3, $4, $5 }' "$1"
}

mib() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1048576 }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2fx" : "-"), a / b }'; }
