#!/usr/bin/env bash
# Runs the fault matrix under Wine with the file systems it needs:
#   a small tmpfs that the test fills up (the full disk), mapped as a drive letter,
#   a read-only tmpfs that holds one earlier output file, and
#   a small FAT32 volume (an image made by mkfs.vfat on a loop device), mapped as a drive
#   letter with the loop device as the drive's device, from which Wine reads the volume's
#   file system. Where the kernel has no FAT driver (mount refuses vfat), an empty tmpfs
#   holds the drive's files, and the volume is FAT32 to Windows all the same.
# Mounting needs root; without it (or when a mount fails) the driver is told why and skips
# the cases that need them. All are unmounted, the loop device detached and the drive
# letters removed on exit. Wine's mount manager reads the drives when the prefix's server
# starts, so the drives are linked before it.
# Arguments: the scripts/lib folder, the test driver exe, a folder for the mount points,
# then the driver's own arguments.
set -uo pipefail
lib=$1 exe=$2 base=$(realpath -m "$3")
shift 3
source "$lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix

full=$base/full
readonly_dir=$base/readonly
fat_image=$base/fat32.img
fat_dir=$base/fat32
link=""
fat_links=()
fat_loop=""

unmount() {
  mountpoint -q "$1" 2>/dev/null || return 0
  umount "$1" 2>/dev/null || umount -l "$1"
}
cleanup() {
  [ -n "$link" ] && rm -f "$link"
  [ ${#fat_links[@]} -gt 0 ] && rm -f "${fat_links[@]}"
  unmount "$full"
  unmount "$readonly_dir"
  unmount "$fat_dir"
  [ -n "$fat_loop" ] && losetup -d "$fat_loop" 2>/dev/null
  rm -f "$fat_image"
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

# A free drive letter of the prefix, or nothing.
free_letter() {
  local letter candidate
  for letter in "$@"; do
    candidate="$WINEPREFIX/dosdevices/$letter:"
    if [ ! -e "$candidate" ] && [ ! -L "$candidate" ] && [ ! -L "$candidate:" ]; then
      echo "$letter"
      return
    fi
  done
}

fat_skip=""
mkdir -p "$fat_dir"
unmount "$fat_dir"
# A run that was killed may have left its links behind.
for stale in "$WINEPREFIX"/dosdevices/?:; do
  [ -L "$stale" ] && [ "$(readlink "$stale")" = "$fat_dir" ] && rm -f "$stale" "$stale:"
done
if [ "$(id -u)" -ne 0 ]; then
  fat_skip="not running as root, so no FAT32 volume can be attached"
elif ! command -v mkfs.vfat >/dev/null || ! command -v losetup >/dev/null; then
  fat_skip="mkfs.vfat (dosfstools) or losetup is not installed"
elif ! err=$( { losetup -j "$fat_image" | cut -d: -f1 | xargs -r -n1 losetup -d &&
               rm -f "$fat_image" && truncate -s 64M "$fat_image" &&
               mkfs.vfat -F 32 -n VOSSBAR "$fat_image" >/dev/null; } 2>&1); then
  fat_skip="making a FAT32 image failed: $err"
elif ! fat_loop=$(losetup -f --show "$fat_image" 2>&1); then
  fat_skip="attaching the FAT32 image to a loop device failed: $fat_loop"
  fat_loop=""
elif ! mount -t vfat -o umask=000 "$fat_loop" "$fat_dir" 2>/dev/null &&
     ! err=$(mount -t tmpfs -o size=32m,mode=0777 vossbar-fat "$fat_dir" 2>&1); then
  fat_skip="mounting the FAT32 drive's folder failed: $err"
else
  letter=$(free_letter f g h i j k l)
  if [ -z "$letter" ]; then
    fat_skip="no free drive letter in $WINEPREFIX/dosdevices"
  else
    fat_links=("$WINEPREFIX/dosdevices/$letter:" "$WINEPREFIX/dosdevices/$letter::")
    ln -s "$fat_dir" "${fat_links[0]}" && ln -s "$fat_loop" "${fat_links[1]}"
    export VOSSBAR_FAULT_FAT_DRIVE="${letter^^}:"
  fi
fi
export VOSSBAR_FAULT_FAT_SKIP="$fat_skip"

vossbar_ensure_wineserver

"$lib/wine-run" "$exe" "$@"
