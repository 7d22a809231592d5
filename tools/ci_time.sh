#!/usr/bin/env bash
# Measures what CI costs: a fresh clone of a commit (HEAD unless one is given), built and tested
# by .ci/run with an empty compiler cache on two cores, as a small CI machine would run it.
#   tools/ci_time.sh [commit] [cores]      (cores default 0,1)
# Prints each phase's wall time (its "==" lines) and the whole run's; the log stays beside the clone.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-HEAD}
cores=${2:-0,1}
work=$(mktemp -d /tmp/zph-ci-time.XXXXXX)
git clone -q --no-hardlinks . "$work/main"
git -C "$work/main" checkout -q "$(git rev-parse "$commit")"
[ -d ../shared ] && cp -r ../shared "$work/shared"
log=$work/ci.log
echo "== measuring $(git rev-parse --short "$commit") on cores $cores in $work"
start=$(date +%s)
(cd "$work/main" && CCACHE_DISABLE=1 taskset -c "$cores" bash .ci/run </dev/null; echo "== exit $?") 2>&1 |
  while IFS= read -r line; do printf '%s %s\n' "$(date +%s)" "$line"; done >"$log"
end=$(date +%s)
awk -v start="$start" -v end="$end" '
  / == / && !/== exit/ { if (name != "") printf "%6.1f min  %s\n", ($1 - t) / 60, name; t = $1; sub(/^[0-9]+ /, ""); name = $0 }
  END { if (name != "") printf "%6.1f min  %s\n", (end - t) / 60, name; printf "%6.1f min  whole run\n", (end - start) / 60 }
' "$log"
grep -E 'tests passed|tests failed' "$log" | sed 's/^[0-9]* /   /' || true
echo "   $(grep -o '== exit [0-9]*' "$log" | tail -1 | cut -c4-), log: $log"
