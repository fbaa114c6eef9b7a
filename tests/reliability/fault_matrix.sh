#!/usr/bin/env bash
# Runs the fault matrix under Wine with the file systems it needs:
#   a small tmpfs that the test fills up (the full disk), mapped as a drive letter, and
#   a read-only tmpfs that holds one earlier output file.
# Mounting needs root; without it (or when a mount fails) the driver is told why and skips
# the cases that need them. Both are unmounted and the drive letter removed on exit.
# Arguments: the scripts/lib folder, the test driver exe, a folder for the mount points,
# then the driver's own arguments.
set -uo pipefail
lib=$1 exe=$2 base=$(realpath -m "$3")
shift 3
source "$lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver

full=$base/full
readonly_dir=$base/readonly
link=""

unmount() {
  mountpoint -q "$1" 2>/dev/null || return 0
  umount "$1" 2>/dev/null || umount -l "$1"
}
cleanup() {
  [ -n "$link" ] && rm -f "$link"
  unmount "$full"
  unmount "$readonly_dir"
}
trap cleanup EXIT

skip=""
mkdir -p "$full" "$readonly_dir"
# A run that was killed may have left its mounts behind.
unmount "$full"
unmount "$readonly_dir"
if [ "$(id -u)" -ne 0 ]; then
  skip="not running as root, so no file system can be mounted"
elif ! err=$(mount -t tmpfs -o size=1m,mode=0777 vossbar-full "$full" 2>&1); then
  skip="mounting a tmpfs failed: $err"
elif ! err=$( { mount -t tmpfs -o size=64k,mode=0777 vossbar-readonly "$readonly_dir" &&
               printf 'earlier output' >"$readonly_dir/已有 输出.vsb" &&
               printf 'plain bytes on a read-only medium' >"$readonly_dir/只读 原文.txt" &&
               mount -o remount,ro "$readonly_dir"; } 2>&1); then
  skip="mounting a read-only tmpfs failed: $err"
fi

if [ -z "$skip" ]; then
  for letter in t s r q p o n m; do
    candidate="$WINEPREFIX/dosdevices/$letter:"
    if [ -L "$candidate" ] && [ "$(readlink "$candidate")" = "$full" ]; then rm -f "$candidate"; fi
    if [ ! -e "$candidate" ] && [ ! -L "$candidate" ]; then
      ln -s "$full" "$candidate" && link=$candidate
      export VOSSBAR_FAULT_FULL_DRIVE="${letter^^}:"
      break
    fi
  done
  [ -z "$link" ] && skip="no free drive letter in $WINEPREFIX/dosdevices"
  windows_path=${readonly_dir//\//\\}
  export VOSSBAR_FAULT_READONLY_DIR="Z:$windows_path"
fi
export VOSSBAR_FAULT_SKIP="$skip"

"$lib/wine-run" "$exe" "$@"
