# Shared steps of the build, run and test scripts: installing what is missing, building,
# creating a sandboxed Wine prefix, and starting the virtual display and the Wine server.
# Sourced by scripts/*.sh; expects ZENTROVA_ROOT to be the repository folder.

ZENTROVA_BUILD_ROOT=${ZENTROVA_BUILD_ROOT:-$ZENTROVA_ROOT/build}

log() { printf '[zentrova] %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are missing: compilers, CMake, GoogleTest, Wine, the
# virtual display and the screenshot and input tools.
install_dependencies() {
  local need=()
  command -v i686-w64-mingw32-g++-posix   >/dev/null || need+=(g++-mingw-w64-i686 mingw-w64-i686-dev)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64 mingw-w64-x86-64-dev)
  command -v cmake   >/dev/null || need+=(cmake)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  [ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
  dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
  command -v Xvfb    >/dev/null || need+=(xvfb)
  command -v import  >/dev/null || need+=(imagemagick)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xwininfo >/dev/null || need+=(x11-utils)
  [ -d /usr/share/fonts/truetype/liberation ] || need+=(fonts-liberation)
  [ -d /usr/share/fonts/truetype/dejavu ] || need+=(fonts-dejavu-core)
  command -v make    >/dev/null || need+=(make)
  [ ${#need[@]} -eq 0 ] && return 0
  log "installing: ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}

# The architecture whose programs this machine can run under Wine: the 32-bit build where the
# kernel runs 32-bit code (Wine's 32-bit loader starts), else the 64-bit build of the same sources.
pick_arch() {
  if [ -n "${ZENTROVA_ARCH:-}" ]; then echo "$ZENTROVA_ARCH"; return; fi
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo i686
  else
    echo x86_64
  fi
}

# Configures and builds one architecture; extra arguments go to CMake. With ZENTROVA_TARGETS set
# (names separated by blanks), only those targets are built.
build_arch() {
  local arch=$1; shift
  local dir=$ZENTROVA_BUILD_ROOT/$arch
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ZENTROVA_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$ZENTROVA_ROOT/cmake/mingw-$arch.cmake" \
      -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
  local targets=() target
  for target in ${ZENTROVA_TARGETS:-}; do targets+=(--target "$target"); done
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" -- --no-print-directory >&2
}

# Exports the Wine environment for the given architecture and prefix folder.
wine_env() {
  local arch=$1 prefix=$2
  export WINEPREFIX=$prefix
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINESERVER=/usr/lib/wine/wineserver64
  if [ "$arch" = i686 ]; then
    export WINELOADER=/usr/lib/wine/wine
  else
    export WINELOADER=/usr/lib/wine/wine64
  fi
  export ZENTROVA_WINE=$WINELOADER
}

# Makes the prefix unable to reach the host's files: no Z: drive, and the user folders that Wine
# links to the Linux home replaced by empty folders of their own. Safe to run again.
sandbox_prefix() {
  local prefix=$1
  rm -f "$prefix/dosdevices/z:" "$prefix/dosdevices/z::"
  local user_dir link
  for user_dir in "$prefix"/drive_c/users/*/; do
    for link in Desktop Documents Music Pictures Videos Downloads Templates "My Documents" \
                "My Music" "My Pictures" "My Videos"; do
      if [ -L "$user_dir$link" ]; then
        rm -f "$user_dir$link"
        mkdir -p "$user_dir$link"
      fi
    done
  done
  # Anything else in the prefix that still points outside it goes too.
  find "$prefix/drive_c" "$prefix/dosdevices" -maxdepth 4 -type l 2>/dev/null | while read -r link; do
    case "$(readlink -f "$link")" in
      "$prefix"/*|/dev/*) ;;
      *) log "removing link out of the prefix: $link"; rm -f "$link" ;;
    esac
  done
}

# Creates (or refreshes) a sandboxed prefix and maps drive T: to the given build folder, so the
# programs there run under ordinary Windows paths. Without a build folder there is no drive T:.
make_prefix() {
  local prefix=$1 tools_dir=${2:-}
  mkdir -p "$prefix"
  if [ ! -f "$prefix/system.reg" ]; then
    log "creating Wine prefix $prefix"
    "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  fi
  sandbox_prefix "$prefix"
  if [ -n "$tools_dir" ]; then
    ln -sfn "$tools_dir" "$prefix/dosdevices/t:"
  else
    rm -f "$prefix/dosdevices/t:"
  fi
  # Font names the windows ask for, served by the free metric-compatible fonts.
  cat > "$prefix/drive_c/fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Verdana"="DejaVu Sans"
"MS Sans Serif"="Liberation Sans"
REG
  "$WINELOADER" regedit /s 'C:\fonts.reg' >/dev/null 2>&1 || true
  rm -f "$prefix/drive_c/fonts.reg"
}

# Starts a virtual display on a free number and exports DISPLAY; its process id goes to XVFB_PID.
start_virtual_display() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    sleep 0.1
  done
  log "the virtual display did not start"
  return 1
}

# Stops the Wine server of the exported prefix and the virtual display this script started.
stop_wine_session() {
  local rc=$?
  [ -n "${WINESERVER:-}" ] && [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  exit $rc
}

# A fresh sandboxed prefix for the given architecture on a virtual display, with a persistent Wine
# server; everything started here is stopped when the script ends.
start_fresh_wine_session() {
  local arch=$1 prefix=$2 build_dir=$3
  XVFB_PID=
  trap stop_wine_session EXIT INT TERM
  rm -rf "$prefix"
  wine_env "$arch" "$prefix"
  start_virtual_display
  mkdir -p "$prefix"
  "$WINESERVER" -p
  make_prefix "$prefix" "$build_dir"
}
