#!/usr/bin/env bash
# Idle cost and exit time of the program: starts it in a fresh demo installation, waits for
# the main menu (the end of the loading and then of the intro movie, which plays for about 5 s),
# reports the share of one core it uses over SECONDS (default 10) of idling there, its main thread's
# share beside it, then asks it to close as a terminal interrupt would and reports the milliseconds
# until the process is gone. Aims: 2 % of a core headless, 5 % in a real window.
# Usage: idle_exit.sh <zph> <zph_content_build> [window|headless] [SECONDS] [zph_companion_idle]
#   zph_companion_idle: also the idle cost of a companion's message wait with sockets registered.
#   window: run in a real window (SDL's X11 driver; start it under xvfb-run -a without a desktop).
# On a shared machine pin it away from the others' work (taskset -c 2-7) and run it twice.
set -u
zph=$(realpath "$1")
build=$(realpath "$2")
mode=${3:-headless}
seconds=${4:-10}
companion=${5:+$(realpath "$5")}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run" "$dir/config"
"$build" "$dir/game" >/dev/null || exit 1
cd "$dir/game"
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config" ZPH_AUDIO_LOG=1
# In a window the start-up boxes would wait for a click: they go to standard error instead.
if [ "$mode" = window ]; then export SDL_VIDEODRIVER=x11 ZPH_MSGBOX=stderr; else export SDL_VIDEODRIVER=dummy; fi

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

"$zph" MANY 2>"$dir/err" &
pid=$!
# Headless the loading steps are written to standard error; a window shows them instead, and the
# sound device's line marks the start of the loading.
mark="Loading... 75%"
[ "$mode" = window ] && mark="audio: "
for _ in $(seq 200); do
  grep -qF "$mark" "$dir/err" && break
  sleep 0.1
done
grep -qF "$mark" "$dir/err" || { echo "the menu was not reached"; cat "$dir/err"; kill -KILL "$pid"; exit 1; }
# The intro movie ends by itself.
sleep 8
kill -0 "$pid" 2>/dev/null || { echo "the game ended early"; cat "$dir/err"; exit 1; }
hz=$(getconf CLK_TCK)
before=$(ticks "$pid")
main_before=$(ticks "$pid/task/$pid")
sleep "$seconds"
after=$(ticks "$pid")
main_after=$(ticks "$pid/task/$pid")
awk -v t=$((after - before)) -v m=$((main_after - main_before)) -v hz="$hz" -v s="$seconds" -v mode="$mode" \
  'BEGIN { printf "idle main menu (%s): %.1f%% of a core over %d s (the main thread %.1f%%)\n", mode, 100 * t / hz / s, s, 100 * m / hz / s }'
start=$(date +%s%N)
kill -TERM "$pid"
wait "$pid"
code=$?
end=$(date +%s%N)
echo "close to process end: $(((end - start) / 1000000)) ms (exit code $code)"

if [ -n "$companion" ]; then
  "$companion" 2>"$dir/companion_err" &
  cpid=$!
  for _ in $(seq 50); do
    grep -qF "idle companion ready" "$dir/companion_err" && break
    sleep 0.1
  done
  sleep 1
  before=$(ticks "$cpid")
  sleep 5
  after=$(ticks "$cpid")
  awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "idle companion (sockets registered): %.1f%% of a core over 5 s\n", 100 * t / hz / 5 }'
  kill -TERM "$cpid"
  wait "$cpid"
  echo "companion close: exit code $?"
fi
