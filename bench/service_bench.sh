#!/usr/bin/env bash
# The keyword service against nginx serving the same page as a static file: wrk, 64 connections,
# the same length of run, one after the other on this machine. Prints requests per second, latency
# percentiles, errors, the service's resident memory, the ratios, and the lexicon's import time and
# database size.
# Usage: bench/service_bench.sh [SECONDS]   (needs `make service`; installs wrk and nginx-light when missing)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
seconds=${1:-20}
service="$root/build/service/quorvane-service"
[ -x "$service" ] || { echo "service_bench: build the service first (make service)" >&2; exit 1; }
for tool in wrk:wrk nginx:nginx-light curl:curl; do
  command -v "${tool%%:*}" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tool#*:}" >/dev/null
done

work=$(mktemp -d)
chmod 755 "$work"  # nginx workers run as another user when started by root
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_for() { for _ in $(seq 200); do curl -sf -o /dev/null "$1" && return 0; sleep 0.05; done; echo "no answer from $1" >&2; return 1; }

# The import, timed on a fresh database.
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN {printf "%.2f", b-a}'; }
start=$(now)
"$service" --import-only --db "$work/keywords.sqlite" >"$work/import.log"
import_seconds=$(since "$start")
db_mb=$(awk -v n="$(stat -c %s "$work/keywords.sqlite")" 'BEGIN {printf "%.1f", n/1048576}')

port=$(free_port)
start=$(now)
"$service" --port "$port" --db "$work/keywords.sqlite" >"$work/service.log" 2>&1 &
service_pid=$!
pids+=("$service_pid")
page="/word/%CA%D6%BB%FA.html"   # 手机
wait_for "http://127.0.0.1:$port/healthz"
ready_seconds=$(since "$start")
curl -sf "http://127.0.0.1:$port$page" -o "$work/page.html"

nginx_port=$(free_port)
mkdir -p "$work/www" "$work/nginx"
cp "$work/page.html" "$work/www/page.html"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  types { text/html html; }
  charset gbk;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=("$!")
wait_for "http://127.0.0.1:$nginx_port/page.html"

run_wrk() {  # name url
  wrk -t2 -c64 -d"${seconds}s" --latency "$2" >"$work/$1.wrk" 2>&1
  local rps p50 p99 errors
  rps=$(awk '/^Requests\/sec/ {print $2}' "$work/$1.wrk")
  p50=$(awk '$1=="50%" {print $2}' "$work/$1.wrk")
  p99=$(awk '$1=="99%" {print $2}' "$work/$1.wrk")
  errors=$(awk '/Socket errors/ {gsub(",",""); n=$4+$6+$8+$10} /Non-2xx/ {n+=$NF} END {print n+0}' "$work/$1.wrk")
  printf '%-8s %10s req/s   p50 %8s   p99 %8s   errors %s\n' "$1" "$rps" "$p50" "$p99" "$errors"
  eval "${1}_rps=$rps ${1}_p99=$p99 ${1}_errors=$errors"
}
to_ms() { awk -v v="$1" 'BEGIN { if (v ~ /us$/) print v/1000; else if (v ~ /ms$/) print v+0; else if (v ~ /s$/) print v*1000; else print v }'; }

echo "page: $(stat -c %s "$work/page.html") bytes; wrk -t2 -c64 -d${seconds}s; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
run_wrk nginx "http://127.0.0.1:$nginx_port/page.html"
run_wrk service "http://127.0.0.1:$port$page"
rss_mb=$(awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$service_pid/status")
echo "service resident memory (peak): $rss_mb MB (goal <= 200)"
echo "throughput ratio service/nginx: $(awk -v a="$service_rps" -v b="$nginx_rps" 'BEGIN {printf "%.2f", a/b}') (goal >= 0.5)"
echo "p99 ratio service/nginx: $(awk -v a="$(to_ms "$service_p99")" -v b="$(to_ms "$nginx_p99")" 'BEGIN {printf "%.2f", a/b}') (goal <= 3)"
echo "errors: service $service_errors, nginx $nginx_errors (goal 0)"
echo "import: $import_seconds s for the whole lexicon; database $db_mb MB; a start on the imported database answers after $ready_seconds s"
