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

# How this machine runs 32-bit Linux programs, and so Wine's 32-bit loader: "native" (the kernel
# runs i386 code), "emulated" (an i386 emulator is registered with binfmt_misc) or "none".
thirty_two_bit_road() {
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$entry" ] || continue
    if grep -qx enabled "$entry" 2>/dev/null && grep -q "^magic $I386_ELF_MAGIC_HEX" "$entry" 2>/dev/null; then
      /usr/lib/wine/wine --version >/dev/null 2>&1 && { echo emulated; return; }
    fi
  done
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then echo native; else echo none; fi
}

# The architecture whose test programs make up the suite: the 32-bit build where the kernel runs
# 32-bit code, else the 64-bit build of the same sources (an emulated 32-bit road is for the WoW64
# lane only: it is several times slower).
pick_arch() {
  if [ -n "${ZENTROVA_ARCH:-}" ]; then echo "$ZENTROVA_ARCH"; return; fi
  if [ "$(thirty_two_bit_road)" = native ]; then echo i686; else echo x86_64; fi
}

I386_ELF_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_ELF_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
I386_ELF_MAGIC_HEX=7f454c4601010100000000000000000002000300
# Emulators older than this map a 32-bit Wine process away from the addresses Wine expects: each
# process start then takes a minute, and Wine cannot read the process's own memory.
QEMU_LEAST_MAJOR=8

# The major version of the i386 emulator qemu-i386, or 0 when there is none.
qemu_major() {
  command -v qemu-i386 >/dev/null 2>&1 || { echo 0; return; }
  local major
  major=$(qemu-i386 --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p' | head -n 1)
  echo "${major:-0}"
}

# The machine's own package source of a release, as "URI KEYFILE" (KEYFILE only when the source
# names its key by a file): the first enabled "deb" source whose suites include the release, from
# apt's deb822 ".sources" files and then its one-line lists. Prints nothing when none does. The
# second argument is apt's folder (default /etc/apt).
release_source() {
  local codename=$1 apt_dir=${2:-/etc/apt} file found
  for file in "$apt_dir"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    found=$(awk -v suite="$codename" '
      function flush() {
        if (!done && enabled != "no" && index(" " types " ", " deb ") && index(" " suites " ", " " suite " ") && uri != "") {
          print uri, key
          done = 1
        }
        types = ""; suites = ""; uri = ""; key = ""; enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[^ \t]/ {
        field = tolower($1); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        split(value, words, /[ \t]+/)
        if (field == "types") types = value
        else if (field == "suites") suites = value
        else if (field == "uris") uri = words[1]
        else if (field == "enabled") enabled = tolower(words[1])
        else if (field == "signed-by" && words[1] ~ /^\//) key = words[1]
      }
      END { flush() }' "$file")
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  for file in "$apt_dir"/sources.list "$apt_dir"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    found=$(awk -v suite="$codename" '
      $1 == "deb" {
        i = 2; key = ""
        if ($i ~ /^\[/) {
          for (; i <= NF; i++) {
            option = $i; gsub(/[][]/, "", option)
            if (option ~ /^signed-by=\//) key = substr(option, 11)
            if ($i ~ /\]$/) break
          }
          i++
        }
        if ($(i + 1) == suite) { print $i, key; exit }
      }' "$file")
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  return 0
}

# Installs an i386 emulator recent enough for Wine: from the release's own packages when they
# carry one, else from its backports, taken from where the machine's own package source for the
# release lies (a mirror or proxy included).
install_emulator() {
  [ "$(qemu_major)" -ge "$QEMU_LEAST_MAJOR" ] && return 0
  local candidate codename uri key
  candidate=$(apt-cache policy qemu-user 2>/dev/null | sed -n 's/ *Candidate: *[0-9]*:*\([0-9]*\)\..*/\1/p')
  if [ -n "$candidate" ] && [ "$candidate" -ge "$QEMU_LEAST_MAJOR" ]; then
    log "installing the i386 emulator (qemu-user)"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user >/dev/null
  else
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 1
    read -r uri key <<<"$(release_source "$codename")"
    if [ -z "$uri" ]; then
      log "no package source of $codename found to take $codename-backports from"
      return 1
    fi
    log "installing the i386 emulator (qemu-user from $codename-backports)"
    {
      printf 'Types: deb\nURIs: %s\nSuites: %s-backports\nComponents: main\n' "$uri" "$codename"
      [ -z "$key" ] || printf 'Signed-By: %s\n' "$key"
    } | as_root tee /etc/apt/sources.list.d/zentrova-backports.sources >/dev/null
    as_root apt-get update -qq >/dev/null || return 1
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -t "$codename-backports" qemu-user >/dev/null || return 1
  fi
  [ "$(qemu_major)" -ge "$QEMU_LEAST_MAJOR" ]
}

# Makes Wine's 32-bit loader start on a machine whose kernel runs no 32-bit code: registers the
# i386 emulator for i386 programs with binfmt_misc. Only as root, and only when the loader does not
# already start natively. True when 32-bit programs run afterwards.
ensure_thirty_two_bit_road() {
  local road
  road=$(thirty_two_bit_road)
  [ "$road" = native ] && return 0
  if [ "$road" = emulated ] && [ -f /proc/sys/fs/binfmt_misc/zentrova-i386 ]; then return 0; fi
  if [ "$(id -u)" != 0 ]; then
    log "32-bit programs do not run here and registering an emulator needs root: no WoW64 lane"
    return 1
  fi
  if ! install_emulator; then
    log "no i386 emulator of version $QEMU_LEAST_MAJOR or later could be installed: no WoW64 lane"
    return 1
  fi
  if [ ! -f /proc/sys/fs/binfmt_misc/register ]; then
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || { log "binfmt_misc cannot be mounted: no WoW64 lane"; return 1; }
    log "mounted binfmt_misc on /proc/sys/fs/binfmt_misc"
  fi
  [ -f /proc/sys/fs/binfmt_misc/zentrova-i386 ] && echo -1 > /proc/sys/fs/binfmt_misc/zentrova-i386
  # F: the kernel opens the emulator now, so it also serves programs started in other mount spaces.
  printf ':zentrova-i386:M::%s:%s:%s:F' "$I386_ELF_MAGIC" "$I386_ELF_MASK" "$(command -v qemu-i386)" \
    > /proc/sys/fs/binfmt_misc/register || { log "the emulator could not be registered: no WoW64 lane"; return 1; }
  log "registered $(command -v qemu-i386) ($(qemu_major).x) for i386 programs as binfmt_misc entry zentrova-i386"
  [ "$(thirty_two_bit_road)" = emulated ]
}

# Configures and builds one architecture; extra arguments go to CMake. With ZENTROVA_TARGETS set
# (names separated by blanks), only those targets are built.
build_arch() {
  local arch=$1; shift
  local dir=$ZENTROVA_BUILD_ROOT/$arch
  # Configured every time, so that options given now count over those of an earlier build.
  cmake -S "$ZENTROVA_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$ZENTROVA_ROOT/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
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
  # The 64-bit loader hands 32-bit programs to the 32-bit one itself; Wine's own tools stay
  # 64-bit, which matters where 32-bit code runs only through an emulator.
  export WINELOADER=/usr/lib/wine/wine64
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
    # A share the tests reach as \\ztserver\share: Wine maps a path \\server\share\... to the
    # prefix's dosdevices/unc/server/share/.
    mkdir -p "$prefix/dosdevices/unc/ztserver/share"
    # Drives of the kinds other than a local fixed disk, each on an empty folder of the prefix:
    # N: a network drive, R: a removable one, O: an optical one (their kinds below).
    local letter
    for letter in n r o; do
      mkdir -p "$prefix/drives/$letter"
      ln -sfn "$prefix/drives/$letter" "$prefix/dosdevices/$letter:"
    done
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
  if [ -n "$tools_dir" ]; then
    cat >> "$prefix/drive_c/fonts.reg" <<'REG'

[HKEY_LOCAL_MACHINE\Software\Wine\Drives]
"n:"="network"
"r:"="floppy"
"o:"="cdrom"
REG
  fi
  "$WINELOADER" regedit /s 'C:\fonts.reg' >/dev/null 2>&1 || true
  rm -f "$prefix/drive_c/fonts.reg"
  if [ -n "$tools_dir" ]; then
    # Wine's mount manager reads the drives and their kinds only when it starts: a running server
    # starts again for it (GetDriveTypeW then answers remote, removable and CD-ROM).
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    "$WINESERVER" -p
  fi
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

# Stops the Wine servers of the exported prefixes (the suite's and the WoW64 lane's) and the
# virtual displays this script started.
stop_wine_session() {
  local rc=$?
  [ -n "${WINESERVER:-}" ] && [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${ZENTROVA_WOW64_PREFIX:-}" ] && [ -d "$ZENTROVA_WOW64_PREFIX" ] &&
    WINEPREFIX=$ZENTROVA_WOW64_PREFIX "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${WOW64_XVFB_PID:-}" ] && kill "$WOW64_XVFB_PID" 2>/dev/null || true
  exit $rc
}

# Keeps the desktop process of the exported prefix alive with its output going nowhere (see
# tests/programs/zt_keep_desktop.cpp); the program ends with the Wine server.
keep_desktop() {
  local build_dir=$1
  [ -f "$build_dir/bin/zt_keep_desktop.exe" ] || return 0
  "$WINELOADER" "$build_dir/bin/zt_keep_desktop.exe" </dev/null >/dev/null 2>&1 &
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
  keep_desktop "$build_dir"
}

# The WoW64 lane's own sandboxed prefix beside the suite's, with a virtual display and a persistent
# Wine server of its own and drive T: on the 32-bit build folder; call after
# start_fresh_wine_session. Exports what scripts/wine-wow64 needs.
start_wow64_lane() {
  local prefix=$1 build_dir=$2 suite_display=$DISPLAY suite_xvfb=$XVFB_PID
  start_virtual_display
  WOW64_XVFB_PID=$XVFB_PID
  export ZENTROVA_WOW64_DISPLAY=$DISPLAY
  DISPLAY=$suite_display
  XVFB_PID=$suite_xvfb
  rm -rf "$prefix"
  mkdir -p "$prefix"
  export ZENTROVA_WOW64_PREFIX=$prefix
  (
    export WINEPREFIX=$prefix DISPLAY=$ZENTROVA_WOW64_DISPLAY
    "$WINESERVER" -p
    make_prefix "$prefix" "$build_dir"
    keep_desktop "$build_dir"
  )
}
