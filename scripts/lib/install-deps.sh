#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once.
# Safe to run again: it only acts on what is missing.
set -euo pipefail

# The fonts: a Song face with SimSun's metrics, which the Wine prefix gives SimSun's names
# (scripts/lib/chinese-fonts.reg), and Wine's own fonts (Marlett draws the caption buttons).
# dosfstools and mount's losetup make the fault matrix's FAT32 volume.
packages=(
  cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev libssl-dev openssl
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 xvfb xauth x11-utils xdotool fonts-arphic-gbsn00lp fonts-wine locales
  imagemagick clang libclang-rt-14-dev time dosfstools mount
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

need_locale=0
locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' || need_locale=1

if [ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]:-none}" >&2
  [ $need_locale -eq 1 ] && echo "Missing locale: zh_CN.UTF-8 (enable it in /etc/locale.gen, run locale-gen)" >&2
  echo "Run as root: dpkg --add-architecture i386 && apt-get update && apt-get install ${missing[*]:-}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ $need_locale -eq 1 ]; then
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
