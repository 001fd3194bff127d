#!/usr/bin/env bash
# Runs a command with the keyword service (build/service/quorvane-service, `make service`) answering
# on a free loopback port; the command finds its base address in QV_SERVICE_BASE. The service's
# database is build/service/keywords.sqlite, imported on first use.
# Usage: tools/with-service.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
service="$root/build/service/quorvane-service"
[ -x "$service" ] || { echo "with-service: $service is not built (make service)" >&2; exit 1; }
log=$(mktemp)
"$service" --port 0 --db "$root/build/service/keywords.sqlite" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$log"' EXIT
# Its first line after any import names the address it listens on.
base=
for _ in $(seq 1200); do
  base=$(sed -n 's|^quorvane-service: listening on \(http://[^ ]*/word/\)$|\1|p' "$log")
  [ -n "$base" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.05
done
[ -n "$base" ] || { echo "with-service: the service did not start" >&2; cat "$log" >&2; exit 1; }
QV_SERVICE_BASE=$base "$@"
