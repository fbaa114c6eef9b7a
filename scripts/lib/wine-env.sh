# Sourced by the scripts that run Windows executables: a private 32-bit Wine prefix
# inside build/, the Chinese locale (ANSI code page 936), Windows XP as the reported
# version, and an X display of the checkout's own: a private Xvfb. A desktop session's
# DISPLAY is never used, since the tests type into the display they run on.
# Safe to source many times and from parallel processes.
#
# A test suite that shows windows or uses the clipboard runs on a desktop of its own, named
# by VOSSBAR_DESKTOP (the tests' CMake names one for every Windows suite): an Xvfb and a copy
# of the prefix of its own, so its own wineserver, foreground window, keyboard focus and
# clipboard. Such suites run side by side without taking each other's focus.
#
# VOSSBAR_DPI (96 unless set) is the desktop's DPI. Wine reads it (LogPixels) when a process of
# the prefix starts, for the whole desktop, so each other DPI has a prefix of its own, a copy
# of the shared one with the DPI set before any of its processes runs.

VOSSBAR_ROOT=${VOSSBAR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
VOSSBAR_BUILD_DIR=${VOSSBAR_BUILD_DIR:-$VOSSBAR_ROOT/build}
# Where the display's number and server are recorded, and the prefix a desktop copies.
vossbar_state_dir=$VOSSBAR_BUILD_DIR
vossbar_prefix_source=""
if [ -n "${VOSSBAR_DESKTOP:-}" ]; then
  vossbar_state_dir=$VOSSBAR_BUILD_DIR/desktops/$VOSSBAR_DESKTOP
  [ -z "${VOSSBAR_WINEPREFIX:-}" ] && vossbar_prefix_source=$VOSSBAR_BUILD_DIR/wineprefix
fi
# A prefix at another DPI lies in a folder of its own, with its own lock beside it.
vossbar_dpi=${VOSSBAR_DPI:-96}
vossbar_prefix_dir=$vossbar_state_dir
if [ "$vossbar_dpi" != 96 ]; then
  vossbar_prefix_dir=$vossbar_state_dir/dpi$vossbar_dpi
  [ -z "${VOSSBAR_WINEPREFIX:-}" ] && vossbar_prefix_source=$VOSSBAR_BUILD_DIR/wineprefix
fi
export WINEPREFIX=${VOSSBAR_WINEPREFIX:-$vossbar_prefix_dir/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8

# Displays picked for a checkout start here; VOSSBAR_DISPLAY_NUMBER fixes the number of the
# checkout's shared display instead (and fails if another server holds it).
vossbar_first_free_display=100

# True, with DISPLAY set, when the server recorded in the state folder still holds its display.
vossbar_display_is_ours() {
  local number pid
  number=$(cat "$vossbar_state_dir/xvfb.display" 2>/dev/null) || return 1
  pid=$(cat "$vossbar_state_dir/xvfb.pid" 2>/dev/null) || return 1
  [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$pid" ] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || return 1
  export DISPLAY=":$number"
}

# A display another server holds: its lock names a process that runs.
vossbar_display_taken() {
  local pid
  pid=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$1-lock") || return 1
  [ -n "$pid" ] && [ -e "/proc/$pid" ]
}

# Starts an Xvfb on the first display number no server holds (or on the requested one) and
# records it. Two checkouts that pick the same number at once race for the X server's own
# lock: the one that loses sees its server end and tries the next number.
vossbar_start_xvfb() {
  local requested=""
  [ -z "${VOSSBAR_DESKTOP:-}" ] && requested=${VOSSBAR_DISPLAY_NUMBER:-}
  local number=${requested:-$vossbar_first_free_display}
  local log=$vossbar_state_dir/xvfb.log
  for ((; number < 65000; number++)); do
    if ! vossbar_display_taken "$number"; then
      setsid Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp </dev/null >"$log" 2>&1 9>&- &
      local pid=$!
      for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$pid" ] &&
           xdpyinfo -display ":$number" >/dev/null 2>&1; then
          echo "$number" >"$vossbar_state_dir/xvfb.display"
          echo "$pid" >"$vossbar_state_dir/xvfb.pid"
          return 0
        fi
        sleep 0.1
      done
      kill "$pid" 2>/dev/null || true
    fi
    if [ -n "$requested" ]; then
      echo "display :$number is held by another server (see $log); set VOSSBAR_DISPLAY_NUMBER to a free one, or leave it unset" >&2
      return 1
    fi
  done
  echo "no free X display number" >&2
  return 1
}

vossbar_ensure_display() {
  vossbar_display_is_ours && return 0
  mkdir -p "$vossbar_state_dir"
  (
    flock 9
    vossbar_display_is_ours && exit 0
    vossbar_start_xvfb
  ) 9>"$vossbar_state_dir/.display.lock" || return
  vossbar_display_is_ours
}

# What a prefix is made with. A prefix whose marker names another version (or none) was made
# by an older set-up and is made again.
vossbar_prefix_version=2
vossbar_prefix_marker=$vossbar_prefix_version
[ "$vossbar_dpi" = 96 ] || vossbar_prefix_marker="$vossbar_prefix_version dpi $vossbar_dpi"

vossbar_prefix_is_current() {
  [ "$(cat "$WINEPREFIX/.vossbar-ready" 2>/dev/null)" = "$vossbar_prefix_marker" ]
}

vossbar_ensure_prefix() {
  vossbar_prefix_is_current && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    vossbar_prefix_is_current && exit 0
    # A server left lingering by the old prefix would keep serving the deleted one.
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    if [ -n "$vossbar_prefix_source" ]; then
      (WINEPREFIX=$vossbar_prefix_source vossbar_prefix_source="" vossbar_dpi=96 \
         vossbar_prefix_marker=$vossbar_prefix_version vossbar_ensure_prefix)
      vossbar_copy_prefix "$vossbar_prefix_source" "$WINEPREFIX"
    else
      vossbar_make_prefix
    fi
    if [ "$vossbar_dpi" != 96 ]; then
      vossbar_set_dpi "$vossbar_dpi"
      wineserver -w
      echo "$vossbar_prefix_marker" >"$WINEPREFIX/.vossbar-ready"
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.wineprefix.lock"
}

vossbar_make_prefix() {
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine' /v Version /d winxp /f >/dev/null 2>&1
  # Xvfb has no window manager: Wine then draws the frames itself, and closing a window
  # does not wait for a manager that never answers.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  vossbar_import_registry "$VOSSBAR_ROOT/scripts/lib/chinese-fonts.reg"
  # The caption buttons are Marlett symbols. This Wine does not load the fonts of its own
  # data folder (fonts-wine), so Marlett goes where Windows keeps it.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
  echo "$vossbar_prefix_version" >"$WINEPREFIX/.vossbar-ready"
}

# A desktop's prefix: the shared one's files linked, not copied (a prefix is some 600 MB of
# DLLs that nothing writes), except what Wine rewrites in place: the registry and the other
# files at the top, and ini files. Made aside and moved into place, so that a copy cut short
# is never taken for a ready one.
vossbar_copy_prefix() {  # from, to
  local part=$2.part file
  rm -rf "$part"
  cp -al "$1" "$part"
  while IFS= read -r -d '' file; do
    cp -p --remove-destination "$1/${file#"$part"/}" "$file"
  done < <(find "$part" -maxdepth 1 -type f -print0; find "$part" -name '*.ini' -type f -print0)
  mv "$part" "$2"
}

# Sets the desktop's DPI in both places Wine looks, the user's setting first. Processes that
# start afterwards see it; running ones keep theirs.
vossbar_set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# Imports a registry file kept in UTF-8 (regedit reads Unicode files as UTF-16 only).
vossbar_import_registry() {
  local converted
  converted=$(mktemp --suffix=.reg)
  { printf '\xff\xfe'; sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$converted"
  wine regedit /S "Z:${converted//\//\\}" >/dev/null 2>&1
  rm -f "$converted"
}

# Sets the Windows version the prefix reports (win2k, winxp, win7, win10, ...).
vossbar_set_windows_version() {
  wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
}

# Starts one wineserver that outlives single runs (on a desktop of a suite's own, only
# briefly: it ends with the suite), and the prefix's services with their output detached.
vossbar_ensure_wineserver() {
  local linger=${VOSSBAR_WINESERVER_LINGER:-120}
  [ -n "${VOSSBAR_DESKTOP:-}" ] && linger=${VOSSBAR_WINESERVER_LINGER:-5}
  wineserver -p"$linger" >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Runs wine and hands its output on for as long as the program itself runs, then returns
# its exit status. A process the program starts (the desktop, a service, a second program)
# inherits the output and may outlive it: whoever reads the output until it closes (ctest,
# $(...)) would otherwise wait for those too.
vossbar_wine() {
  local log status=0
  log=$(mktemp)
  wine "$@" >"$log" 2>&1 &
  local program=$!
  tail -n +1 -s 0.1 -f --pid="$program" "$log" &
  local relay=$!
  trap 'kill "$program" 2>/dev/null' TERM INT
  wait "$program" || status=$?
  wait "$relay" || true
  trap - TERM INT
  rm -f "$log"
  return "$status"
}

# Ends the desktop of this suite: its Wine processes, then its X server.
vossbar_end_desktop() {
  wineserver -k >/dev/null 2>&1 || true
  if vossbar_display_is_ours; then
    kill "$(cat "$vossbar_state_dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$vossbar_state_dir/xvfb.display" "$vossbar_state_dir/xvfb.pid"
}

# Ends every X server and wineserver that this build root started (a build root that is
# about to be deleted, or one whose suites were cut short).
vossbar_end_build_root() {
  local marker pidfile
  while IFS= read -r -d '' marker; do
    WINEPREFIX=$(dirname "$marker") wineserver -k >/dev/null 2>&1 || true
  done < <(find "$VOSSBAR_BUILD_DIR" -name .vossbar-ready -print0 2>/dev/null)
  while IFS= read -r -d '' pidfile; do
    (vossbar_state_dir=$(dirname "$pidfile"); vossbar_display_is_ours &&
       kill "$(cat "$pidfile")" 2>/dev/null) || true
  done < <(find "$VOSSBAR_BUILD_DIR" -name xvfb.pid -print0 2>/dev/null)
}
