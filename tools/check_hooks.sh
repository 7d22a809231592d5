#!/usr/bin/env bash
# The hook records' check, run by tools/check.sh (or alone, from anywhere in the tree):
#   1. only the wiring file (app/app_hooks.cpp) fills a hook record: no other source outside the
#      tests assigns a record or one of its slots, binds a reference to one, or calls a record's
#      setter (..._Set...Hooks);
#   2. every slot is a routine: no record hands a lower layer a pointer into higher state;
#   3. the slots nothing fills are those of tools/hook_slots_unfilled.txt ("record.slot what it
#      waits for" a line): a new empty slot, or a listed slot that is now filled, fails.
# A hook record is a record whose type ends in HOOKS or LAYERS, declared "extern TYPE name;" in a
# header, or handed over through a setter "void x_Set...Hooks(const TYPE* ...)". The wiring fills
# a slot by "name.slot = ..." or takes a layer's routines by "name = x_Routines();" from a routine
# "TYPE x_Routines() { TYPE h{}; h.slot = ...; return h; }".
#   tools/check_hooks.sh [--list]   (--list prints every record with its slots and their state)
set -uo pipefail
cd "$(dirname "$0")/.."
wiring=app/app_hooks.cpp
allow=tools/hook_slots_unfilled.txt
failed=0
fail() {
  echo "!! $*"
  failed=1
}
is_test() { [[ $1 == *_test.cpp || $1 == *_test_support.h || $1 == *testkit* || $1 == *fixture* ]]; }

mapfile -t sources < <(git ls-files '*.cpp' '*.h' | while read -r f; do is_test "$f" || echo "$f"; done)
headers=()
for f in "${sources[@]}"; do [[ $f == *.h ]] && headers+=("$f"); done

# "type name header" a line: the records held in a global, then those handed over by a setter
# (named after the setter's argument in the wiring: the variable of that type declared there).
records=$(grep -HoE '^extern _?[A-Z][A-Z_]*(HOOKS|LAYERS) [a-z]+_[A-Za-z]+;' "${headers[@]}" |
  sed -E 's/^([^:]*):extern ([A-Z_]+) ([A-Za-z_]+);/\2 \3 \1/')
setters=$(grep -HoE '^void [A-Za-z]+_Set[A-Za-z]*Hooks\(const _?[A-Z][A-Z_]*HOOKS\*' "${headers[@]}" |
  sed -E 's/^([^:]*):void ([A-Za-z_]+)\(const ([A-Z_]+)\*/\3 \2 \1/')
while read -r type setter header; do
  [ -n "$type" ] || continue
  var=$(grep -oE "\b$type ([a-z_]+)\b" "$wiring" | awk '{ print $2 }' | head -n1)
  [ -n "$var" ] && records+=$'\n'"$type $var $header"
done <<<"$setters"

echo "== hook records filled in the wiring file alone"
names=$(awk 'NF == 3 && $2 ~ /_/ { print $2 }' <<<"$records" | paste -sd'|')
setter_names=$(awk '{ print $2 }' <<<"$setters" | paste -sd'|')
others=()
for f in "${sources[@]}"; do [ "$f" = "$wiring" ] || others+=("$f"); done
if hits=$(grep -HnE "(^|[^A-Za-z0-9_.>])($names)(\.[a-z_]+)*[[:space:]]*=([^=]|$)|&[[:space:]]*[a-z_]+[[:space:]]*=[[:space:]]*($names)\b" "${others[@]}"); then
  echo "$hits" | sed 's/^/   /'
  fail "hook records filled outside the wiring file: hand the routines to $wiring instead"
fi
if [ -n "$setter_names" ] &&
  hits=$(grep -HnE "\b($setter_names)\(" "${others[@]}" | grep -vE "^[^:]*:[0-9]+:void ($setter_names)\("); then
  echo "$hits" | sed 's/^/   /'
  fail "hook records handed to their setters outside the wiring file: only $wiring does"
fi

# The slots of a record's type: "slot routine" or "slot data" a line.
slots_of() {
  awk -v type="$1" '
    $0 ~ "^struct " type " \\{" { inside = 1; next }
    inside && /^};/ { exit }
    inside {
      line = $0; sub(/\/\/.*/, "", line)
      if (match(line, /\(\*[a-z_0-9]+\)/)) { print substr(line, RSTART + 2, RLENGTH - 3), "routine"; next }
      if (match(line, /[a-z_0-9]+(\[[^]]*\])?;/)) { s = substr(line, RSTART, RLENGTH); sub(/[[;].*/, "", s); print s, "data" }
    }' "$2"
}

# The slots a layer's routine fills in the record it answers: "h.slot =" in its body.
installer_slots() {
  local routine=$1 type=$2 file
  for file in $(grep -lE "^$type $routine\(\) \{" "${sources[@]}"); do
    awk -v head="^$type $routine\\\\(\\\\) \\\\{" '
      $0 ~ head { inside = 1; next }
      inside && /^}/ { exit }
      inside && match($0, /^[[:space:]]+[a-z]\.[a-z_0-9]+[[:space:]]*=/) {
        s = substr($0, RSTART, RLENGTH); sub(/^[[:space:]]+[a-z]\./, "", s); sub(/[[:space:]]*=$/, "", s); print s
      }' "$file"
  done
}

echo "== hook slots are routines; the empty ones are listed in $allow"
empty=()
total_records=0
total_slots=0
while read -r type var header; do
  [ -n "$type" ] || continue
  total_records=$((total_records + 1))
  filled=$(grep -oE "\b$var\.[a-z_0-9]+[[:space:]]*=[^=]" "$wiring" | sed -E "s/^$var\.([a-z_0-9]+).*/\1/")
  for routine in $(grep -oE "\b$var = [a-z]+_[A-Za-z]+\(\);" "$wiring" | sed -E 's/.* = ([A-Za-z_]+)\(\);/\1/'); do
    filled+=$'\n'$(installer_slots "$routine" "$type")
  done
  while read -r slot kind; do
    [ -n "$slot" ] || continue
    total_slots=$((total_slots + 1))
    [ "$kind" = data ] && fail "$header: $var.$slot is a pointer into higher state: make it a routine"
    state=filled
    grep -qx "$slot" <<<"$filled" || {
      state=empty
      empty+=("$var.$slot")
    }
    [ "${1:-}" = --list ] && echo "   $var.$slot $kind $state"
  done < <(slots_of "$type" "$header")
done <<<"$records"

listed=$(grep -vE '^[[:space:]]*(#|$)' "$allow" | awk '{ print $1 }')
for s in "${empty[@]}"; do
  grep -qx "$s" <<<"$listed" || fail "$s is filled by nothing and not in $allow (name the stand-in it waits for)"
done
for s in $listed; do
  printf '%s\n' "${empty[@]}" | grep -qx "$s" || fail "$s is listed in $allow but is filled (or no longer exists): strike it"
done
echo "   $total_records records, $total_slots slots, ${#empty[@]} empty"

[ "$failed" -eq 0 ] || exit 1
