#!/usr/bin/env bash
# Checks a built program against what Windows XP offers and what the program must be:
# 32-bit, GUI subsystem, large-address-aware, manifest embedded, and importing only
# functions that XP SP3 has, of the system libraries that the system protects from a copy
# planted beside the program (known DLLs); the others are bound at run time
# (win32/late_bound_calls.h).
#   check_exe.sh OBJDUMP EXE
set -uo pipefail
export LC_ALL=C  # objdump speaks the locale's language
objdump=$1 exe=$2
here=$(cd "$(dirname "$0")" && pwd)
allowed_dlls='^(kernel32|user32|gdi32|advapi32|msvcrt)\.dll$'

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

grep -q 'file format pei-i386' <<<"$headers" || fault "not a 32-bit x86 PE image"
grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers" || fault "not a GUI subsystem program"
characteristics=$(awk '/^Characteristics/ {print $2; exit}' <<<"$headers")
(( characteristics & 0x20 )) || fault "not large-address-aware (characteristics $characteristics)"
grep -aq 'Microsoft.Windows.Common-Controls' "$exe" || fault "no common-controls manifest embedded"

while read -r dll; do
  grep -Eqi "$allowed_dlls" <<<"$dll" || fault "imports from $dll, which is no known DLL: call it through win32/late_bound_calls.h"
done < <(awk '/DLL Name:/ {print $3}' <<<"$headers")

imports=$(awk '/DLL Name:/ {in_dll=1; next} in_dll && NF >= 3 && $1 ~ /^[0-9a-f]+$/ {print $NF}' <<<"$headers" | sort -u)
while read -r name; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  grep -qx "$name" <<<"$imports" && fault "imports $name, which Windows XP does not have"
done <"$here/newer_than_xp.txt"

if (( faults )); then
  echo "$exe: $faults fault(s)"
  exit 1
fi
echo "$exe: $(wc -l <<<"$imports") imports, all on Windows XP"
