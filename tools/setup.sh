#!/usr/bin/env bash
# Installs what the build needs, builds, and then plays the demo or runs every test.
#   tools/setup.sh play   - build, write the demo installation into demo/, start zph in it
#   tools/setup.sh test   - build and run every test headless
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-play}

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev ccache xvfb xauth
  imagemagick libfreetype-dev fonts-dejavu-core)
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

echo "== configuring and building in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build

case "$what" in
  play)
    echo "== writing the demo installation into demo/"
    build/tools/zph_content_build demo
    echo "== starting zph in demo/"
    cd demo && exec ../build/zph "${@:2}"
    ;;
  test)
    echo "== running the tests"
    cd build && ctest --output-on-failure -j"$(nproc)" --timeout 300
    ;;
  *)
    echo "usage: tools/setup.sh play|test" >&2
    exit 2
    ;;
esac
