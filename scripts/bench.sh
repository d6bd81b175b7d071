#!/usr/bin/env bash
# Builds the benchmark programs and runs one (or all) under Wine in a fresh sandboxed prefix.
# Usage: bash scripts/bench.sh [name] [arguments...]   (name of bench/<name>.cpp; the arguments go
# to that program)
set -euo pipefail
ZENTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZENTROVA_ROOT/scripts/lib/common.sh"

install_dependencies
arch=$(pick_arch)
build_arch "$arch" -DZENTROVA_TESTS=ON
build_dir=$ZENTROVA_BUILD_ROOT/$arch
prefix=$ZENTROVA_BUILD_ROOT/prefix-bench-$arch
start_fresh_wine_session "$arch" "$prefix" "$build_dir"
names=()
if [ $# -eq 0 ]; then
  for f in "$ZENTROVA_ROOT"/bench/*.cpp; do names+=("$(basename "${f%.cpp}")"); done
else
  names=("$1")
  shift
fi
for name in "${names[@]}"; do
  log "benchmark $name"
  "$WINELOADER" "$build_dir/bin/bench_$name.exe" "$@"
done
