#!/usr/bin/env bash
# Runs a test program as on a Windows without code page 936 (a Western Windows XP without East
# Asian language support), on this test's own desktop:
#   without_code_page_936.sh SCRIPTS_LIB TEST_EXE [ARGUMENTS...]
# This Wine takes a code page's table from its data folder, found beside its loader, and
# failing that from the prefix's system folder: the test runs under a Wine of its own, the
# system's loader and data copied (the data as hard links where the file system allows) into
# the desktop's folder without the table of code page 936, in the desktop's prefix without
# it either, and in an English locale (ANSI code page 1252), since a Chinese one cannot start
# without that table.
set -euo pipefail
lib=$1
shift
export VOSSBAR_DESKTOP=${VOSSBAR_DESKTOP:-without_code_page_936}
source "$lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver

# Where the system's Wine keeps its parts, as it tells its programs (NT paths of drive Z:
# for the folders).
wine_says() {
  wine cmd /c set "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^$1=//p" |
    sed 's/^\\??\\Z://; s/\\/\//g'
}
loader=$(wine_says WINELOADER)
data=$(wine_says WINEDATADIR)
dlls=$(wine_says WINEDLLDIR0)
[ -x "$loader" ] && [ -f "$data/nls/c_936.nls" ] && [ -d "$dlls" ] || {
  echo "cannot find this Wine's loader, data and DLLs (\"$loader\", \"$data\", \"$dlls\")" >&2
  exit 1
}

# The same places under the copy's root, so that the loader finds its DLLs and its data where
# it looks for them, relative to itself; the data without the table.
copy=$vossbar_state_dir/wine-without-936
rm -rf "$copy"
mkdir -p "$copy$(dirname "$loader")" "$copy$(dirname "$data")" "$copy$(dirname "$dlls")" "$copy/bin"
cp -p "$loader" "$copy$loader"
cp -al "$data" "$copy$data" 2>/dev/null || cp -a "$data" "$copy$data"
rm "$copy$data/nls/c_936.nls"
ln -s "$dlls" "$copy$dlls"
ln -s "$copy$loader" "$copy/bin/wine"

# Nor from the prefix's system folder, where Wine looks next (a link to the shared prefix's
# file, which stays).
rm -f "$WINEPREFIX/drive_c/windows/system32/c_936.nls"

# The desktop's server keeps the tables its programs have loaded: it ends, and the next one
# starts under the copy.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
export PATH="$copy/bin:$PATH"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
vossbar_ensure_wineserver
status=0
vossbar_wine "$@" || status=$?
vossbar_end_desktop
exit "$status"
