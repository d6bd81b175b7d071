#!/usr/bin/env bash
# Builds Zentrova and runs every test under Wine in a fresh sandboxed prefix.
# Installs what is missing on a Debian machine; a second run reuses the build.
#
# Where the kernel runs 32-bit code, the suite is the 32-bit build, running under WoW64 as the
# shipped program does. Elsewhere the suite is the 64-bit build of the same sources, and a WoW64
# lane runs the 32-bit test programs through an i386 emulator (registered here when run as root):
# the tests whose behaviour depends on the process's bitness, and the shipped program end to end.
set -euo pipefail
ZENTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZENTROVA_ROOT/scripts/lib/common.sh"

install_dependencies
arch=$(pick_arch)
lane=
if [ "$arch" != i686 ] && [ "${ZENTROVA_WOW64_LANE:-1}" != 0 ] && ensure_thirty_two_bit_road; then
  lane=$ZENTROVA_BUILD_ROOT/i686
fi
log "building the 32-bit program"
build_arch i686 -DZENTROVA_TESTS=$([ "$arch" = i686 ] || [ -n "$lane" ] && echo ON || echo OFF)
if [ "$arch" != i686 ]; then
  log "this machine runs no 32-bit code natively: the suite runs the $arch build of the same sources"
  [ -n "$lane" ] && log "the WoW64 lane runs the 32-bit test programs through the emulator"
  build_arch "$arch" -DZENTROVA_TESTS=ON -DZENTROVA_WOW64_BIN="${lane:+$lane/bin}"
fi
build_dir=$ZENTROVA_BUILD_ROOT/$arch

prefix=$ZENTROVA_BUILD_ROOT/prefix-test-$arch
start_fresh_wine_session "$arch" "$prefix" "$build_dir"
[ -n "$lane" ] && start_wow64_lane "$ZENTROVA_BUILD_ROOT/prefix-test-wow64" "$lane"
log "running the tests"
cd "$build_dir"
# A hung window test must not hold the run past its limit.
timeout --kill-after=30s 70m ctest --output-on-failure -j "$(nproc)" ${ZENTROVA_CTEST_ARGS:-}
