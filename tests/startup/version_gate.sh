#!/usr/bin/env bash
# Starts the shipped program under several Windows versions, each set in the Wine prefix
# of this test's own desktop (the other suites' prefixes keep their version):
#   version_gate.sh SCRIPTS_LIB DRIVER_EXE
# Windows 2000 and NT 4.0 must be refused, for a window start and a command-line start;
# XP, Server 2003, 7 and 10 must start.
set -uo pipefail
lib=$1 driver=$2
export VOSSBAR_DESKTOP=${VOSSBAR_DESKTOP:-startup_version_gate}
source "$lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver

cases=(
  "win2k refuse" "nt40 refuse"
  "winxp start" "win2003 start" "win7 start" "win10 start"
)
failures=0
for c in "${cases[@]}"; do
  read -r version expect <<<"$c"
  vossbar_set_windows_version "$version"
  for mode in window cli; do
    if out=$(vossbar_wine "$driver" "$expect" "$mode"); then
      echo "ok   $version $mode: $expect"
    else
      echo "FAIL $version $mode: expected $expect: $out"
      failures=$((failures + 1))
    fi
  done
done
vossbar_end_desktop
exit $((failures > 0))
