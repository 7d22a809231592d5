#!/usr/bin/env bash
# Starts the game headless in a fresh copy of the demo installation and checks one start-up
# case: its exit code, its messages and the files it leaves.
# Usage: zph_startup.sh <zph> <zph_content_build> <case> [<folder of the renderer plug-in and its runtime>]
set -u
zph=$1
build=$2
case_name=$3
plugins=${4:-}
dir=$(mktemp -d)
# A case that fails leaves no game of its own running.
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run" "$dir/config"
"$build" "$dir/game" >/dev/null || exit 1
cd "$dir/game"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config"

fail() { echo "FAILED: $*"; echo "--- messages:"; cat "$dir/err" 2>/dev/null; exit 1; }
# Runs the game with the words given, ends it after the given seconds as a terminal
# interrupt would (0: let it end by itself), and leaves the exit code in $code.
run() {
  local seconds=$1
  shift
  "$zph" "$@" 2>"$dir/err" &
  local pid=$!
  if [ "$seconds" != 0 ]; then
    sleep "$seconds"
    kill -TERM "$pid" 2>/dev/null
  fi
  wait "$pid"
  code=$?
}
expect_text() { grep -qF -- "$1" "$dir/err" || fail "no message \"$1\""; }
# Text 1 of the string table, shown when no sound device opens.
no_sound="No sound device could be opened"

case $case_name in
  normal)
    run 2
    [ "$code" -eq 0 ] || fail "exit code $code"
    for p in 0 2 4 5 10 20 30 35 40 45 50 55 60 65 75; do expect_text "Loading... $p%"; done
    [ -f APP.INI ] || fail "no APP.INI"
    [ "$(stat -c %s ZEPHR.SAV 2>/dev/null)" = 652 ] || fail "no 652-byte ZEPHR.SAV"
    grep -qF "$no_sound" "$dir/err" && fail "the no-sound box was shown"
    ;;
  sound_devices)
    # The looping buffer by default, the wave device with DIRECTSOUND=0, and no device at all.
    ZPH_AUDIO_LOG=1 run 2
    [ "$code" -eq 0 ] || fail "exit code $code"
    expect_text "audio: looping buffer on dummy"
    grep -qF "$no_sound" "$dir/err" && fail "the no-sound box was shown"
    printf '[AUDIO]\r\nDIRECTSOUND=0\r\n' >ZEPHR.CFG
    ZPH_AUDIO_LOG=1 run 2
    [ "$code" -eq 0 ] || fail "wave start ended with $code"
    expect_text "audio: wave device on dummy"
    grep -qF "looping buffer" "$dir/err" && fail "DIRECTSOUND=0 opened the looping buffer"
    grep -qF "$no_sound" "$dir/err" && fail "the no-sound box was shown on the wave device"
    rm ZEPHR.CFG
    SDL_AUDIODRIVER=none_such run 2
    [ "$code" -eq 0 ] || fail "a start without sound ended with $code"
    expect_text "$no_sound"
    expect_text "Loading... 75%"
    # A sound library without a device (an empty configuration of its own) keeps its complaints to
    # itself: the box, and a line for each device tried naming the driver.
    : >"$dir/no_devices.conf"
    SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$dir/no_devices.conf" run 5
    [ "$code" -eq 0 ] || fail "a start without a device ended with $code"
    expect_text "$no_sound"
    noise=$(grep -v -e '^Loading' -e '^audio' -e "$no_sound" "$dir/err" | wc -l)
    [ "$noise" -eq 0 ] || fail "$noise lines of other messages"
    [ "$(grep -c '^audio' "$dir/err")" -le 2 ] || fail "more than a line for each device"
    grep -q '^audio.*alsa driver' "$dir/err" || grep -q '^audio system unavailable' "$dir/err" ||
      fail "the driver tried is not named"
    ;;
  foreign_product)
    run 0 VRX
    [ "$code" -ne 0 ] || fail "exit code 0"
    expect_text "This program cannot run the product"
    ;;
  unknown_word)
    run 0 NOSUCHWORD
    [ "$code" -eq 255 ] || fail "exit code $code"
    expect_text "Unknown word 'NOSUCHWORD'"
    ;;
  no_string_table)
    rm APPSTR.BIN
    run 0
    [ "$code" -ne 0 ] || fail "exit code 0"
    expect_text "APPSTR.BIN"
    ;;
  no_final_file)
    : >COMMON.KVF
    run 0
    [ "$code" -eq 255 ] || fail "exit code $code"
    expect_text "finalkvf.txt"
    [ -f ZEPHR.SAV ] && fail "settings were saved"
    expect_text "Loading... 55%"
    ;;
  second_instance)
    "$zph" 2>"$dir/first" &
    first=$!
    # The first instance has claimed the instance lock once its loading has begun.
    for _ in $(seq 600); do
      grep -q "Loading" "$dir/first" && break
      kill -0 "$first" 2>/dev/null || fail "the first instance ended early"
      sleep 0.1
    done
    sleep 0.5
    run 0
    [ "$code" -eq 0 ] || fail "second start ended with $code"
    grep -q "Loading" "$dir/err" && fail "the second start loaded"
    kill -0 "$first" || fail "the first instance is gone"
    # Without a sound device the start shows its no-sound box, whose caption is the title.
    SDL_AUDIODRIVER=none_such run 1.5 MANY VERSION
    [ "$code" -eq 0 ] || fail "MANY start ended with $code"
    expect_text "[Zephr Corvex (008300.091798.200539-9R (#2))]"
    kill -TERM "$first"
    wait "$first"
    [ $? -eq 0 ] || fail "the first instance ended badly"
    ;;
  bad_3d_driver)
    # The renderer plug-in and its runtime in the program folder, on a first-generation board whose
    # runtime is too old for it: the plug-in's one-time initialisation reports the old driver.
    cp "$plugins/libhw_glide.so" "$plugins/libglide2x.so" . || fail "no renderer plug-in"
    export ZPH_GLIDE_BOARD="type=0,revision=2,units=1,version=Glide 2.42" ZPH_GLIDE_TRACE="$dir/glide"
    run 2
    grep -qF 'grGlideGetVersion() {"Glide 2.42"}' "$dir/glide" || fail "the runtime was not asked its version"
    [ "$code" -eq 0 ] || fail "exit code $code"
    expect_text "too old for your graphics board"
    expect_text "Loading... 75%"
    : >"$dir/glide"
    run 2 SOFTWARE
    grep -qF "too old" "$dir/err" && fail "SOFTWARE loaded the plug-in"
    [ -s "$dir/glide" ] && fail "SOFTWARE reached the runtime"
    [ "$code" -eq 0 ] || fail "SOFTWARE start ended with $code"
    ;;
  *) fail "unknown case $case_name" ;;
esac
echo "$case_name passed"
