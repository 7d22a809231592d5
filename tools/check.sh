#!/usr/bin/env bash
# The tree's own checks, run by .ci/run before the tests and by hand at any time:
#   1. every tracked source in the checked-in format (clang-format);
#   2. the platform seam: no header of windows, sound, input, sockets, libraries or signals
#      outside platform/;
#   3. no include that climbs the layers;
#      and within the session no client file including a server header, nor the reverse;
#   4. every stand-in (first line "// Stand-in:") named in the README's list;
#   5. no call or data reference that climbs the layers, read from the layer libraries of a
#      build (build/ unless a folder is given; skipped with a note when there is none);
#   6. the exported mutable globals of those libraries (their .bss and .data symbols) are
#      exactly the names of tools/globals.txt: a new one fails, and so does a listed one that is
#      gone, so the list only shrinks; --write-globals writes the list anew from the build.
#   7. the hook records: filled by the wiring file alone, routines only, the empty slots listed
#      (tools/check_hooks.sh).
# Warnings are errors in the test build of tools/setup.sh (the CMake option ZPH_WERROR).
#   tools/check.sh [build-folder] [--write-globals]
set -uo pipefail
cd "$(dirname "$0")/.."
build=build
write_globals=0
for arg in "$@"; do
  case $arg in
  --write-globals) write_globals=1 ;;
  *) build=$arg ;;
  esac
done
failed=0
fail() {
  echo "!! $*"
  failed=1
}

# The layers, lowest first, as the build declares them (zph_layer in CMakeLists.txt writes
# build/layers.txt: "name folder..." a line). A path's layer is its line's index; folders outside
# the layers (tools/, tests/, bench/, test data) are "-1".
table=$build/layers.txt
if [ ! -f "$table" ]; then
  echo "!! no layer table in $build/: configure the build first (cmake -S . -B $build -G Ninja)"
  exit 1
fi
mapfile -t layers < <(awk '{ print $1 }' "$table")
layer_awk='
BEGIN {
  while ((getline line < "'"$table"'") > 0) {
    n = split(line, word, " ")
    for (i = 2; i <= n; i++) folder[word[i]] = layers
    layers++
  }
}
function layer(p,   f) {
  if (p ~ /\/testdata\//) return -1
  for (f in folder) if (index(p, f "/") == 1) return folder[f]
  return -1
}
function is_test(p) { return p ~ /_test\.cpp$/ || p ~ /_test_support\.h$/ || p ~ /testkit/ || p ~ /fixture/ }
'

mapfile -t sources < <(git ls-files '*.cpp' '*.h')

echo "== format (${#sources[@]} files)"
if ! command -v clang-format >/dev/null; then
  fail "clang-format is not installed"
elif ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/zph-check-format.$$; then
  grep -o '^[^:]*:[0-9]*' /tmp/zph-check-format.$$ | cut -d: -f1 | sort -u | sed 's/^/   not formatted: /'
  fail "format: run clang-format -i on the files above"
fi
rm -f /tmp/zph-check-format.$$

echo "== platform seam"
seam='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|X11/|GL/|EGL/|wayland|windows\.h|winsock|sys/socket\.h|sys/un\.h|netinet/|arpa/|netdb\.h|ifaddrs\.h|poll\.h|sys/epoll\.h|sys/select\.h|dlfcn\.h|signal\.h|csignal|ucontext\.h|alsa/|pulse/|linux/input|linux/joystick|linux/uinput|termios\.h|sys/ioctl\.h|enet/)'
outside=()
for f in "${sources[@]}"; do
  [[ $f == platform/* ]] || outside+=("$f")
done
if hits=$(grep -nE "$seam" "${outside[@]}"); then
  echo "$hits" | sed 's/^/   /'
  fail "platform seam: only platform/ includes these headers"
fi

echo "== includes that climb the layers"
if hits=$(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${sources[@]}" | awk -F: "$layer_awk"'
  {
    file = $1; line = $2; text = $0
    sub(/^[^"]*"/, "", text); sub(/".*$/, "", text)
    from = layer(file); to = layer(text)
    if (from < 0 || to < 0 || is_test(file)) next
    if (to > from) printf "   %s:%s: layer %d includes %s (layer %d)\n", file, line, from, text, to
  }'); [ -n "$hits" ]; then
  echo "$hits"
  fail "includes climb the layers: reach the higher layer through a hook or move the shared record down"
fi

echo "== client and server apart"
# The two halves of the session meet only in the game modes (session/net/gamemode.*), the one module that knows
# both: no client file includes a server header and no server file a client header. Tests may include both.
half() {
  case $1 in
    session/client.h | session/client_grid.h | session/client/* | session/net/client_* | session/rules/client_round.*)
      echo client ;;
    session/server.h | session/server/* | session/rules.h | session/rules.cpp | session/rules/mission_start.* | \
      session/rules/rules_rounds.* | session/session.* | session/net/netslot.* | session/net/player_slot.h)
      echo server ;;
  esac
}
apart=""
for f in "${sources[@]}"; do
  [[ $f == session/* ]] || continue
  [[ $f == *_test.cpp || $f == *_test_support.h ]] && continue
  from=$(half "$f")
  [ -n "$from" ] || continue
  while IFS=: read -r line text; do
    text=${text#*\"}
    text=${text%%\"*}
    to=$(half "$text")
    [ -n "$to" ] && [ "$to" != "$from" ] && apart+="   $f:$line: the $from includes $text (the $to)"$'\n'
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f")
done
if [ -n "$apart" ]; then
  printf '%s' "$apart"
  fail "client and server apart: cross between the halves through the game modes (session/net/gamemode.h)"
fi

echo "== stand-ins named in the README"
readme=$(<README.md)
for f in "${sources[@]}"; do
  first=""
  IFS= read -r first <"$f" || true
  [[ $first == "// Stand-in:"* ]] || continue
  stem=${f%.*}
  [[ $readme == *"\`$f\`"* || $readme == *"\`$stem.*\`"* ]] || fail "stand-in $f is not named in the README's list"
done

echo "== calls that climb the layers"
libs=()
for name in "${layers[@]}"; do
  lib=$(find "$build" -name "lib$name.a" -print -quit 2>/dev/null)
  [ -n "$lib" ] && libs+=("$lib")
done
if [ ${#libs[@]} -ne ${#layers[@]} ]; then
  echo "   (no complete build in $build/: build first to check the links)"
else
  if hits=$(for i in "${!libs[@]}"; do
      # "library:object: address type name", or "library:object: U name" for a reference.
      nm -A -g "${libs[$i]}" 2>/dev/null | awk -v l="$i" '{
        n = split($1, where, ":"); obj = where[n - 1]
        if ($2 == "U") print "U", l, $3, obj
        else if (NF >= 3 && $2 != "w" && $2 != "v") print "D", l, $3
      }'
    done | awk -v names="${layers[*]}" '
      BEGIN { split(names, layer_name, " ") }
      $1 == "D" { if (!($3 in def) || $2 < def[$3]) def[$3] = $2; next }
      { want[NR] = $0 }
      END {
        for (n in want) {
          split(want[n], w, " ")
          if ((w[3] in def) && def[w[3]] > w[2])
            printf "   %s (%s) uses %s of %s\n", layer_name[w[2] + 1], w[4], w[3], layer_name[def[w[3]] + 1]
        }
      }' | sort -u | c++filt); [ -n "$hits" ]; then
    echo "$hits"
    fail "calls climb the layers: go through the slots, tables or hooks of the lower layer"
  fi
fi

echo "== exported mutable globals"
# A layer library's defined symbols in a writable data section (.bss, .data, .data.rel and
# their thread-local forms; the relocated read-only .data.rel.ro is const data), demangled,
# with the source file that holds each: "name<TAB>file" a line. File-local state (anonymous
# namespace or static) and const data are not exported and do not count.
list=tools/globals.txt
if [ ${#libs[@]} -ne ${#layers[@]} ]; then
  echo "   (no complete build in $build/: build first to check the globals)"
else
  mapfile -t found < <(for i in "${!libs[@]}"; do
    nm -A -g -f sysv "${libs[$i]}" 2>/dev/null | awk -F'|' -v l="$i" '
      NF >= 7 {
        section = $7; gsub(/ /, "", section)
        if (section !~ /^\.t?(bss|data)/ || section ~ /^\.data\.rel\.ro/) next
        n = split($1, where, ":"); name = where[n]; gsub(/ /, "", name)
        if (name !~ /^DW\.ref\./) print name "\t" where[n - 1] "\t" l
      }'
  done | c++filt | sort -u -t $'\t' -k1,1 | awk -F'\t' "$layer_awk"'
    # The archive names an object by its file name alone: the file is looked up in its layer.
    BEGIN { while (("git ls-files \"*.cpp\"" | getline p) > 0) { b = p; sub(/.*\//, "", b); at[layer(p), b ".o"] = at[layer(p), b ".o"] (at[layer(p), b ".o"] == "" ? "" : " or ") p } }
    { file = at[$3, $2]; print $1 "\t" (file == "" ? $2 : file) }')
  echo "   ${#found[@]} in the layer libraries"
  if [ "$write_globals" -eq 1 ]; then
    {
      echo "# The exported mutable globals of the layer libraries, one demangled name a line, sorted"
      echo "# (LC_ALL=C); tools/check.sh fails on a name missing here and on a name here that is gone."
      echo "# Written by tools/check.sh BUILD --write-globals; a new global belongs in its module."
      printf '%s\n' "${found[@]}" | cut -f1 | LC_ALL=C sort
    } >"$list"
    echo "   written to $list"
  fi
  declare -A listed=()
  while IFS= read -r name; do
    [[ -z $name || $name == "#"* ]] || listed[$name]=1
  done <"$list"
  declare -A present=()
  for entry in "${found[@]}"; do
    name=${entry%%$'\t'*}
    present[$name]=1
    [ -n "${listed[$name]:-}" ] || fail "new exported mutable global $name in ${entry#*$'\t'}: keep it in its module behind accessors"
  done
  mapfile -t names < <(printf '%s\n' "${!listed[@]}" | LC_ALL=C sort)
  for name in "${names[@]}"; do
    [ -n "${present[$name]:-}" ] || fail "$name in $list is no longer an exported mutable global: take it off the list"
  done
fi
tools/check_hooks.sh || fail "hook records: see above"

if [ "$failed" -ne 0 ]; then
  echo "!! check failed"
  exit 1
fi
echo "== check passed"
