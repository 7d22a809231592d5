#!/usr/bin/env bash
# Runs every unit-test program of a build whole, each as one process with its tests in a shuffled
# order (a fixed seed, so a failure repeats), under the environment ctest gives them: a test that
# leaves state behind for the next one fails here. The whole-program runs (whole_program_tests)
# are left to ctest, one run a process. Each program's output is kept in <build>/<program>.shuffled.log.
#   tools/shuffled_tests.sh <build-folder> [jobs]
set -uo pipefail
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: tools/shuffled_tests.sh <build-folder> [jobs]" >&2
  exit 2
fi
cd "$1" || exit 2
jobs=${2:-$(nproc)}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZPH_HEADLESS=1
programs=()
for program in *_tests; do
  [ -x "$program" ] && [ "$program" != whole_program_tests ] && programs+=("$program")
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "!! no test programs in $1" >&2
  exit 1
fi
run_one() {
  if ./"$1" --gtest_shuffle --gtest_random_seed=7 >"$1.shuffled.log" 2>&1; then
    echo "   $1: passed"
  else
    echo "!! $1: failed (shuffled with seed 7; its output is in $1.shuffled.log)"
    grep -E '^\[  FAILED  \] [A-Za-z]|Failure$' "$1.shuffled.log" | head -20 | sed 's/^/     /'
    return 1
  fi
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
