#!/usr/bin/env bash
# Builds Zentrova and runs every test under Wine in a fresh sandboxed prefix.
# Installs what is missing on a Debian machine; a second run reuses the build.
set -euo pipefail
ZENTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZENTROVA_ROOT/scripts/lib/common.sh"

install_dependencies
arch=$(pick_arch)
log "building the 32-bit program"
build_arch i686 -DZENTROVA_TESTS=$([ "$arch" = i686 ] && echo ON || echo OFF)
if [ "$arch" != i686 ]; then
  log "this machine runs no 32-bit code: the tests run the $arch build of the same sources"
  build_arch "$arch" -DZENTROVA_TESTS=ON
fi
build_dir=$ZENTROVA_BUILD_ROOT/$arch

prefix=$ZENTROVA_BUILD_ROOT/prefix-test-$arch
start_fresh_wine_session "$arch" "$prefix" "$build_dir"
log "running the tests"
cd "$build_dir"
# A hung window test must not hold the run past its limit.
timeout --kill-after=30s 45m ctest --output-on-failure -j "$(nproc)" ${ZENTROVA_CTEST_ARGS:-}
