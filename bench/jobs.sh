#!/usr/bin/env bash
# Whole command-line jobs of the real vossbar.exe under Wine, beside `openssl enc` with the
# same cipher on the same file and beside `cp` of the file: a 256 MiB and a 1 GiB random file,
# encrypt and decrypt, DES and RC4. The three tools take turns within every run; each figure
# is the median of the runs. Wall time and peak memory come from /usr/bin/time -v (for Wine,
# the maximum resident set of the Wine process, which is the Windows program). Prints figures
# and ratios; asserts nothing.
#
#   bench/jobs.sh [runs]            runs per figure, default 3
#   VOSSBAR_BENCH_SIZES="256 1024"  file sizes in MiB
#
# openssl's formats differ (its DES pads, neither has our length field), so only the times
# compare. vossbar flushes its output to the disk before it replaces the target; cp and
# openssl leave it in the page cache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
sizes=${VOSSBAR_BENCH_SIZES:-256 1024}

"$root/scripts/lib/install-deps.sh"
source "$root/scripts/lib/build.sh"
vossbar_build_program >/dev/null
vossbar_configure wintests \
  -DCMAKE_TOOLCHAIN_FILE="$VOSSBAR_ROOT/cmake/toolchain-mingw-i686.cmake" \
  -DVOSSBAR_MINGW_THREADS=posix -DVOSSBAR_PROGRAM=OFF -DVOSSBAR_BENCH=OFF
cmake --build "$VOSSBAR_BUILD_DIR/wintests" --target answer_message_box >/dev/null
# A prefix of its own, whose windows are not left to a window manager: the test display has
# none, and Wine would wait 2 s for one at every closing window (the job's message box).
export VOSSBAR_WINEPREFIX=$VOSSBAR_BUILD_DIR/bench-wineprefix VOSSBAR_WINESERVER_LINGER=600
source "$root/scripts/lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

exe=$VOSSBAR_BUILD_DIR/windows/vossbar.exe
answer=$VOSSBAR_BUILD_DIR/wintests/bench/windows/answer_message_box.exe
work=$VOSSBAR_BUILD_DIR/bench-jobs
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
export VOSSBAR_PASSWORD='bench password 1'
des_key=0123456789abcdef
rc4_key=00112233445566778899aabbccddeeff
win() { local p="Z:$1"; echo "${p//\//\\}"; }

# timed NAME COMMAND...: runs it under /usr/bin/time -v; leaves the wall time in seconds
# (taken here, to the nanosecond) and the peak MiB in $work/NAME.wall and $work/NAME.rss.
timed() {
  local name=$1; shift
  local start; start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { echo "FAILED: $*"; cat "$work/stderr"; exit 1; }
  echo "($(date +%s%N) - $start) / 1000000000" | bc -l >>"$work/$name.wall"
  awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' \
    "$work/time" >>"$work/$name.rss"
}

# A job of the program; its closing message box answered by the watcher.
vossbar_job() {
  local name=$1; shift
  rm -f "$work/answer"
  wine "$answer" 600 >"$work/answer" 2>/dev/null &
  local watcher=$!
  until grep -q ready "$work/answer" 2>/dev/null; do sleep 0.02; done
  timed "$name" wine "$exe" "$@"
  wait "$watcher" || { echo "FAILED: vossbar.exe $*: $(tail -1 "$work/answer")"; exit 1; }
}

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "vossbar.exe under $(wine --version) beside $(openssl version | cut -d' ' -f1-2) and cp;" \
     "$(nproc) cores; median of $runs runs"
printf '%-18s %9s %9s %9s %9s %9s %10s %14s\n' "job" "vossbar" "openssl" "cp" \
  "ssl/vsb" "vsb/cp" "peak RSS" "bound 1.1n+16"
for mib in $sizes; do
  in=$work/in.bin
  head -c "$((mib << 20))" /dev/urandom >"$in"
  for method in des rc4; do
    if [ "$method" = des ]; then ssl=(-des-ecb -K "$des_key"); else ssl=(-rc4 -K "$rc4_key"); fi
    ssl+=(-provider legacy -provider default)
    for action in enc dec; do
      rm -f "$work"/*.wall "$work"/*.rss
      for _ in $(seq "$runs"); do
        if [ "$action" = enc ]; then
          vossbar_job vsb enc "$(win "$in")" "$(win "$work/vsb.$method")" "$method"
          timed ssl openssl enc "${ssl[@]}" -in "$in" -out "$work/ssl.$method"
          timed cp cp "$in" "$work/cp.out"
        else
          vossbar_job vsb dec "$(win "$work/vsb.$method")" "$(win "$work/back.$method")" "$method"
          timed ssl openssl enc -d "${ssl[@]}" -in "$work/ssl.$method" -out "$work/sslback.$method"
          timed cp cp "$work/vsb.$method" "$work/cp.out"
        fi
      done
      v=$(median "$work/vsb.wall") o=$(median "$work/ssl.wall") c=$(median "$work/cp.wall")
      rss=$(median "$work/vsb.rss")
      printf '%-18s %8.2fs %8.2fs %8.2fs %8.2fx %8.2fx %6.0f MiB %10.0f MiB\n' \
        "$mib MiB $method $action" "$v" "$o" "$c" "$(echo "$o / $v" | bc -l)" \
        "$(echo "$v / $c" | bc -l)" "$rss" "$(echo "1.1 * $mib + 16" | bc -l)"
      if [ "$action" = dec ]; then
        cmp -s "$in" "$work/back.$method" || echo "  DIFFERENT: $method round trip of $mib MiB"
        cmp -s "$in" "$work/sslback.$method" || echo "  DIFFERENT: openssl $method round trip"
        rm -f "$work/vsb.$method" "$work/back.$method" "$work/ssl.$method" "$work/sslback.$method"
      fi
    done
  done
done
echo "ssl/vsb: how many times faster the vossbar job is than openssl enc; vsb/cp: the job's"
echo "time over a plain copy. Peak RSS: /usr/bin/time -v of the Wine process (the program),"
echo "median of the runs, beside the bound 1.1 x file size + 16 MiB."
