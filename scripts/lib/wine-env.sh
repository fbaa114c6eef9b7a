# Sourced by the scripts that run Windows executables: a private 32-bit Wine prefix
# inside build/, the Chinese locale (ANSI code page 936), Windows XP as the reported
# version, and an X display (a private Xvfb when none is set).
# Safe to source many times and from parallel processes.
#
# VOSSBAR_DPI (96 unless set) is the desktop's DPI. Wine reads it (LogPixels) when a process of
# the prefix starts, for the whole desktop, so each other DPI has a prefix of its own: tests
# at several DPIs then run side by side, each prefix with its own wineserver.

VOSSBAR_ROOT=${VOSSBAR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
VOSSBAR_BUILD_DIR=${VOSSBAR_BUILD_DIR:-$VOSSBAR_ROOT/build}
vossbar_dpi=${VOSSBAR_DPI:-96}
if [ "$vossbar_dpi" = 96 ]; then
  export WINEPREFIX=${VOSSBAR_WINEPREFIX:-$VOSSBAR_BUILD_DIR/wineprefix}
else
  export WINEPREFIX=${VOSSBAR_WINEPREFIX:-$VOSSBAR_BUILD_DIR/wineprefix-dpi$vossbar_dpi}
fi
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8

vossbar_display_number=${VOSSBAR_DISPLAY_NUMBER:-77}

vossbar_ensure_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  export DISPLAY=":$vossbar_display_number"
  if ! xdpyinfo >/dev/null 2>&1; then
    mkdir -p "$VOSSBAR_BUILD_DIR"
    (
      flock 9
      xdpyinfo >/dev/null 2>&1 && exit 0
      rm -f "/tmp/.X${vossbar_display_number}-lock" "/tmp/.X11-unix/X${vossbar_display_number}"
      setsid -f Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp \
        </dev/null >"$VOSSBAR_BUILD_DIR/xvfb.log" 2>&1
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && exit 0; sleep 0.1; done
      echo "Xvfb did not start; see build/xvfb.log" >&2
      exit 1
    ) 9>"$VOSSBAR_BUILD_DIR/.xvfb.lock"
  fi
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
    local base=$VOSSBAR_BUILD_DIR/wineprefix
    if [ "$vossbar_dpi" != 96 ] &&
       [ "$(cat "$base/.vossbar-ready" 2>/dev/null)" = "$vossbar_prefix_version" ]; then
      # The 96-DPI prefix at another DPI: a copy takes a second, a new prefix half a minute.
      cp -a --reflink=auto "$base" "$WINEPREFIX"
    else
      vossbar_make_prefix
    fi
    [ "$vossbar_dpi" = 96 ] || vossbar_set_dpi "$vossbar_dpi"
    wineserver -w
    echo "$vossbar_prefix_marker" >"$WINEPREFIX/.vossbar-ready"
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
}

# Imports a registry file kept in UTF-8 (regedit reads Unicode files as UTF-16 only).
vossbar_import_registry() {
  local converted
  converted=$(mktemp --suffix=.reg)
  { printf '\xff\xfe'; sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } >"$converted"
  wine regedit /S "Z:${converted//\//\\}" >/dev/null 2>&1
  rm -f "$converted"
}

# Sets the desktop's DPI in both places Wine looks, the user's setting first. Processes that
# start afterwards see it; running ones keep theirs.
vossbar_set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

# Sets the Windows version the prefix reports (win2k, winxp, win7, win10, ...).
vossbar_set_windows_version() {
  wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
}

# Starts one wineserver that outlives single runs, and the prefix's services with their
# output detached: a service started by a test would inherit the test's output pipe and
# keep ctest waiting for it to close.
vossbar_ensure_wineserver() {
  wineserver -p"${VOSSBAR_WINESERVER_LINGER:-120}" >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
