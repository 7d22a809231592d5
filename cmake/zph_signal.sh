#!/usr/bin/env bash
# Sends a terminate signal while the start-up's "no sound" box is up and expects the game to
# answer the box with its default, close its window and end with 0 within a second.
# Usage: zph_signal.sh <zph> <zph_content_build> headless|window [limit-ms]
#   window: a real window (SDL's X11 driver, started under xvfb-run -a), where the box is the
#   desktop's own and waits for a click; headless, the box is written to standard error.
# The box is forced by naming an audio driver that does not exist, so the sound device
# cannot open (the start-up then always shows the box), whatever the machine offers.
# limit-ms (default 1000) guards against a game that never ends; the time taken is printed. The
# build passes a generous limit, since a loaded machine or the sanitizer build is much slower.
set -u
zph=$(realpath "$1")
build=$(realpath "$2")
mode=$3
limit=${4:-1000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run" "$dir/config"
"$build" "$dir/game" >/dev/null || exit 1
cd "$dir/game"
export SDL_AUDIODRIVER=zph-no-such-driver XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config"
unset ZPH_MSGBOX
if [ "$mode" = window ]; then export SDL_VIDEODRIVER=x11; else export SDL_VIDEODRIVER=dummy; fi
box="No sound device could be opened."

fail() { echo "FAILED ($mode): $*"; echo "--- messages:"; cat "$dir/err" 2>/dev/null; exit 1; }

"$zph" 2>"$dir/err" &
pid=$!
# Up: headless, when its text is on standard error; in a window, when the desktop's box
# (a child process of the game, running the game's own program) has been there for a moment.
up=0
for _ in $(seq 1200); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended before the box"
  if [ "$mode" = window ]; then
    # The box runs in a copy of the game itself; other children (a desktop helper that the
    # window system starts, say) are not the box.
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
      if [ "$(readlink /proc/"$child"/exe 2>/dev/null)" = "$zph" ]; then
        sleep 0.5
        up=1
        break 2
      fi
    done
  elif grep -qF "$box" "$dir/err"; then
    up=1
    break
  fi
  sleep 0.05
done
[ "$up" = 1 ] || { kill -KILL "$pid"; fail "the box never came up"; }
if [ "$mode" = window ]; then grep -qF "$box" "$dir/err" && fail "the box was not shown on the desktop"; fi

ms() { echo $(($(date +%s%N) / 1000000)); }
start=$(ms)
kill -TERM "$pid"
# A game still running after the limit is ended and the test fails.
while kill -0 "$pid" 2>/dev/null && [ $(($(ms) - start)) -le "$limit" ]; do sleep 0.01; done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  wait "$pid"
  fail "still running $limit ms after the signal"
fi
wait "$pid"
code=$?
elapsed=$(($(ms) - start))
[ "$code" -eq 0 ] || fail "exit code $code"
[ "$elapsed" -le "$limit" ] || fail "ended $elapsed ms after the signal (limit $limit ms)"
# The ended box answered its default and was written out as a box that cannot be shown.
grep -qF "$box" "$dir/err" || fail "the box's text was never written"
echo "$mode: ended with 0, $elapsed ms after the signal"
