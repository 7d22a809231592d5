#!/usr/bin/env bash
# Idle cost and exit time of the program: starts it in a fresh demo installation, waits for
# the main menu, reports the share of one core it uses over 5 s of idling there, then asks it
# to close as a terminal interrupt would and reports the milliseconds until the process is gone.
# Usage: idle_exit.sh <zph> <zph_content_build> [window]
#   window: run in a real window (SDL's X11 driver; start it under xvfb-run -a without a desktop).
set -u
zph=$(realpath "$1")
build=$(realpath "$2")
mode=${3:-headless}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run" "$dir/config"
"$build" "$dir/game" >/dev/null || exit 1
cd "$dir/game"
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config"
# In a window the start-up boxes would wait for a click: they go to standard error instead.
if [ "$mode" = window ]; then export SDL_VIDEODRIVER=x11 ZPH_MSGBOX=stderr; else export SDL_VIDEODRIVER=dummy; fi

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

"$zph" MANY 2>"$dir/err" &
pid=$!
# Headless the loading steps are written to standard error; a window shows them instead.
mark="Loading... 75%"
[ "$mode" = window ] && mark="The game will run without sound."
for _ in $(seq 100); do
  grep -qF "$mark" "$dir/err" && break
  sleep 0.1
done
grep -qF "$mark" "$dir/err" || { echo "the menu was not reached"; cat "$dir/err"; kill -KILL "$pid"; exit 1; }
[ "$mode" = window ] && sleep 2
sleep 1
hz=$(getconf CLK_TCK)
before=$(ticks "$pid")
sleep 5
after=$(ticks "$pid")
awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "idle main menu (%s): %.1f%% of a core over 5 s\n", "'"$mode"'", 100 * t / hz / 5 }'
start=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"
code=$?
end=$(date +%s%N)
echo "close to process end: $(((end - start) / 1000000)) ms (exit code $code)"
