#!/usr/bin/env bash
# The renderer plug-in links nothing of the game: every symbol it leaves undefined is the C or
# C++ runtime's or the system loader's (versioned by them), a weak one, or the checkers' own in
# the sanitizer build. Its exports are its five entry points.
# Usage: zph_plugin_symbols.sh <libhw_glide.so>
set -u
lib=$1
[ -f "$lib" ] || { echo "FAILED: no $lib"; exit 1; }
# In the sanitizer build the checkers' runtimes stand in for the C library's allocation, string and
# file calls, unversioned: the names they define are theirs.
checkers=$(ldd "$lib" 2>/dev/null | awk '$1 ~ /^lib(asan|ubsan)\.so/ && $3 ~ /^\// { print $3 }')
checker_names=$(for c in $checkers; do nm -D --defined-only "$c" | awk '{ sub(/@.*/, "", $NF); print $NF }'; done)
bad=$(nm -D --undefined-only "$lib" | awk -v names="$checker_names" '
  BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; ++i) theirs[list[i]] = 1 }
  $1 == "w" || $1 == "v" { next }
  {
    name = $NF
    if (name in theirs) next
    if (name ~ /@(GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+$/) next
    if (name ~ /^__(asan|ubsan|sanitizer|lsan)_/) next
    print name
  }')
if [ -n "$bad" ]; then
  echo "FAILED: symbols the plug-in takes from elsewhere:"
  echo "$bad"
  exit 1
fi
exports=$(nm -D --defined-only "$lib" | awk '$2 == "T" { print $3 }' | sort | tr '\n' ' ')
want="hw3d_GetDescriptor hw3d_GetErrorStr hw3d_GetNameStr hw3d_InitOnce hw3d_UninitOnce "
if [ "$exports" != "$want" ]; then
  echo "FAILED: the plug-in exports: $exports"
  exit 1
fi
echo "the plug-in's symbols passed"
