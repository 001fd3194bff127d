#!/usr/bin/env bash
# Starts the keyword service (build/service/quorvane-service; on its first start it imports the
# lexicon, with a progress bar) and the tool under Wine on the display (an Xvfb when there is none,
# which tools/winrun says). The tool is built to ask http://127.0.0.1:18936/word/ unless
# QUORVANE_SERVICE_BASE was set when configuring.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
port=${QV_SERVICE_PORT:-18936}
run_dir="$root/build/run"
mkdir -p "$run_dir"
cp -f "$root/build/bin/quorvane.exe" "$run_dir/quorvane.exe"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
service_pid=
if answers; then
  echo "run: something already answers on port $port; the tool asks it"
else
  # On this terminal, so a first start's import draws its progress bar here.
  "$root/build/service/quorvane-service" --port "$port" --db "$root/build/service/keywords.sqlite" &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null' EXIT
  until answers; do
    kill -0 "$service_pid" 2>/dev/null || { echo "run: the keyword service did not start" >&2; exit 1; }
    sleep 0.1
  done
fi
echo "run: the keyword service answers at http://127.0.0.1:$port/word/ (jieba lexicon)"
echo "run: type a keyword into the edit box and press 查询; 帮助 shows the help page; Esc closes."
"$here/winrun" "$run_dir/quorvane.exe"
