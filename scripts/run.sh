#!/usr/bin/env bash
# Builds Zentrova and starts it under Wine. Installs what is missing on a Debian machine.
#
# The program is installed into a sandboxed Wine prefix of its own, build/prefix-run-<arch>, under
# "C:\Program Files\Zentrova\"; the prefix is kept between runs (so the settings stay) and
# sandboxed again on every run. Arguments go to the program (for example /UNINSTALL).
#
# On a usable display (DISPLAY) Zentrova runs there until it is closed. Without one, or with
# ZENTROVA_VIRTUAL_DISPLAY=1, it runs on a virtual display: a screenshot of the main window is
# saved to build/zentrova-main-window.png (or ZENTROVA_SCREENSHOT) and the program is closed again.
set -euo pipefail
ZENTROVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ZENTROVA_ROOT/scripts/lib/common.sh"

install_dependencies
arch=$(pick_arch)
# Users get the 32-bit program: where the kernel runs no 32-bit code, it runs through the i386
# emulator that the test command registers too (as root).
if [ "$arch" != i686 ] && [ -z "${ZENTROVA_ARCH:-}" ] && ensure_thirty_two_bit_road; then
  arch=i686
fi
log "building Zentrova ($arch)"
# Configured as the test script configures it, so both share the build folder.
ZENTROVA_TARGETS="zentrova zentrova_close" build_arch "$arch" -DZENTROVA_TESTS=ON
build_dir=$ZENTROVA_BUILD_ROOT/$arch

prefix=$ZENTROVA_BUILD_ROOT/prefix-run-$arch
wine_env "$arch" "$prefix"

usable_display() {
  [ -z "${ZENTROVA_VIRTUAL_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

virtual=
usable_display || virtual=1
XVFB_PID=
mkdir -p "$prefix"
if [ -n "$virtual" ]; then
  # On the virtual display everything started here stops with the script.
  trap stop_wine_session EXIT INT TERM
  start_virtual_display
  log "no usable display: running on the virtual display $DISPLAY"
  "$WINESERVER" -p
fi

# The prefix's first creation takes a while; later runs only sandbox it again.
make_prefix "$prefix"
install_dir="$prefix/drive_c/Program Files/Zentrova"
tools_dir="$prefix/drive_c/ZentrovaRun"
mkdir -p "$install_dir" "$tools_dir"
cp "$build_dir/bin/zentrova.exe" "$install_dir/zentrova.exe"
cp "$build_dir/bin/zentrova_close.exe" "$tools_dir/zentrova_close.exe"
program='C:\Program Files\Zentrova\zentrova.exe'
# A working folder that Wine can name (the prefix has no drive for the rest of the machine).
cd "$install_dir"

if [ -z "$virtual" ]; then
  log "starting Zentrova on $DISPLAY (prefix $prefix)"
  "$WINELOADER" "$program" "$@"
  exit 0
fi

"$WINELOADER" "$program" "$@" &
program_pid=$!

window=
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --name '^Zentrova$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.2
done
shot=${ZENTROVA_SCREENSHOT:-$ZENTROVA_BUILD_ROOT/zentrova-main-window.png}
if [ -n "$window" ]; then
  # Past the first 4-second tick, so every meter shows a live reading.
  sleep 5
  import -display "$DISPLAY" -window "$window" "$shot"
  log "screenshot of the main window: $shot"
elif kill -0 "$program_pid" 2>/dev/null; then
  import -display "$DISPLAY" -window root "$shot"
  log "the main window is not shown (\"Run minimized\" is on?); screenshot of the screen: $shot"
else
  log "Zentrova ended without showing its window (another instance ran, or a switch was given)"
  exit 0
fi

"$WINELOADER" 'C:\ZentrovaRun\zentrova_close.exe' || log "Zentrova did not close on request"
wait "$program_pid" 2>/dev/null || true
log "Zentrova ended"
