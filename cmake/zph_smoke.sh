#!/usr/bin/env bash
# Starts the game headless, asks it to close as a terminal interrupt would, and expects
# an orderly end with exit code 0.
set -u
zph=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The game starts only from an installation: write the demo one.
if [ $# -ge 2 ]; then "$2" "$dir" >/dev/null || exit 1; fi
cd "$dir"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$dir" "$zph" MANY &
pid=$!
sleep 1
kill -TERM "$pid"
wait "$pid"
code=$?
echo "zph ended with $code"
[ "$code" -eq 0 ]
