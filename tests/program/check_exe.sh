#!/usr/bin/env bash
# Checks a built program against what Windows XP offers and what the program must be:
# 32-bit, GUI subsystem, large-address-aware, manifest embedded, and importing only
# functions that XP SP3 has, of the system libraries that the system protects from a copy
# planted beside the program (known DLLs); the others are bound at run time
# (win32/late_bound_calls.h). A program to ship also carries no debug sections and no COFF
# symbol table (linked with -s); --with-symbols accepts a build made for debugging.
#   check_exe.sh [--with-symbols] OBJDUMP EXE
set -uo pipefail
export LC_ALL=C  # objdump speaks the locale's language
with_symbols=0
if [ "${1-}" = --with-symbols ]; then with_symbols=1; shift; fi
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

# The PE signature's offset is at 0x3c; the COFF file header follows the signature, and
# its NumberOfSymbols lies 16 bytes after the signature's start.
coff_word() { od -An -tu4 -j "$1" -N4 "$exe" | tr -d ' '; }
if (( ! with_symbols )); then
  debug_sections=$("$objdump" -h "$exe" |
    awk '/^ *[0-9]+ / {name = $2} /DEBUGGING/ {printf "%s ", name}')
  [ -z "$debug_sections" ] || fault "carries debug sections: ${debug_sections% }"
  pe=$(coff_word 60)
  symbols=$(coff_word $((pe + 16)))
  (( symbols == 0 )) || fault "carries a symbol table of $symbols entries"
  # One file that old machines load and users mail: half a MiB at most.
  size=$(stat -c %s "$exe")
  (( size <= 512 * 1024 )) || fault "is $size bytes, more than 512 KiB"
fi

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
