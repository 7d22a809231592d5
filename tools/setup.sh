#!/usr/bin/env bash
# Installs what the build needs, builds, and then plays the demo or runs every test.
#   tools/setup.sh play   - build, write the demo installation into demo/, start zph in it
#   tools/setup.sh test   - build with warnings as errors, run the check script, then every
#                           test headless, and every unit-test program whole with its tests
#                           shuffled
#   tools/setup.sh sanitize - the same tests in a separate build with the address and
#                             undefined-behaviour checkers (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-play}

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev ccache xvfb xauth
  imagemagick libfreetype-dev fonts-dejavu-core fonts-liberation clang-format lighttpd python3 libenet-dev
  espeak-ng libfluidsynth-dev timgm6mb-soundfont zenity)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

if [ "$what" = sanitize ]; then
  echo "== configuring and building with the memory checkers in build-asan/"
  # Light optimisation and line tables only: the checks stay whole, the tests run several times
  # faster than unoptimised, and the build is smaller. The test programs' own code, whose checked
  # compile at -O1 takes twice as long as at -O0 and which does little of the tests' work, is not optimised.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DZPH_SANITIZE=ON \
    -DZPH_TEST_CODE_FLAGS=-O0 -DZPH_BENCH=OFF -DZPH_LINK_CHECKS=OFF >/dev/null
  ninja -C build-asan
  echo "== running the tests under the memory checkers"
  cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    exec ctest --output-on-failure -j"$(nproc)" --timeout 600
fi

werror=()
# The test build treats warnings as errors and leaves out the debugging information nobody reads.
# The test programs' own code, most of the build's time, is optimised less than the game.
[ "$what" = test ] && werror=(-DZPH_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DZPH_TEST_CODE_FLAGS=-O1)
echo "== configuring and building in build/${werror:+ (warnings are errors)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
# Playing needs only the game's programs and the content builder; the tests build everything.
if [ "$what" = play ]; then
  ninja -C build zph zph_content_build
else
  ninja -C build
fi

case "$what" in
  play)
    echo "== writing the demo installation into demo/"
    build/tools/zph_content_build demo
    echo "== starting zph in demo/"
    cd demo && exec ../build/zph "${@:2}"
    ;;
  test)
    echo "== the check script"
    tools/check.sh build
    echo "== running the tests"
    (cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300)
    echo "== every unit-test program whole, its tests shuffled"
    tools/shuffled_tests.sh build
    ;;
  *)
    echo "usage: tools/setup.sh play|test|sanitize" >&2
    exit 2
    ;;
esac
