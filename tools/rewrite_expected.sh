#!/usr/bin/env bash
# Records the first flight anew and rewrites what its replay test compares with, for a change that
# means to alter what the first flight draws, sounds or how it flies:
#   1. the whole path runs (it must pass) and its input is kept as tests/first_flight_input.txt;
#   2. that input is replayed into a fresh run, whose dump becomes tests/first_flight_expected.txt;
#   3. the replay runs once more and must match what was just written (the run repeats exactly).
# Look at the diff it prints: only what the change meant to alter may move.
#   tools/rewrite_expected.sh <build-folder>
set -euo pipefail
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: tools/rewrite_expected.sh <build-folder>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
# A few jobs: the machine is shared.
ninja -C "$build" -j3 whole_program_tests >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZPH_HEADLESS=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
  (cd "$build" && ./whole_program_tests --gtest_filter="FirstFlight.$1") >"$log" 2>&1
}
if ! run FromTheMainMenuThroughAQuickMissionIntoAFlightAndBack; then
  grep -E 'Failure|Expected|Which is|^  ' "$log" | head -40 >&2
  echo "the whole path fails: it is not recorded; mend the path first" >&2
  exit 1
fi
cp "$build/first_flight_input.txt" "$source_dir/tests/first_flight_input.txt"
run TheRecordedInputReplaysToTheExpectedDump || true
cp "$build/first_flight_dump.txt" "$source_dir/tests/first_flight_expected.txt"
if ! run TheRecordedInputReplaysToTheExpectedDump; then
  grep -E 'Failure|^[-+] ' "$log" | head -40 >&2
  echo "the replay did not repeat the dump it had just written: the run depends on something outside it" >&2
  exit 1
fi
git -C "$source_dir" --no-pager diff --stat -- tests/first_flight_input.txt tests/first_flight_expected.txt
git -C "$source_dir" --no-pager diff -U0 -- tests/first_flight_expected.txt | head -60
echo "rewritten: tests/first_flight_input.txt tests/first_flight_expected.txt"
