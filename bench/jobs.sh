#!/usr/bin/env bash
# Whole command-line jobs of the real vossbar.exe under Wine, beside `openssl enc` with the
# same cipher on the same file and beside `cp` + `sync` of the file (the limit a job that
# must read, write and flush the file cannot beat): a random file of 1 GiB, encrypt and
# decrypt, DES and RC4. The tools take turns within every run, each timed command starts
# with no dirty pages (a `sync` before it, not timed), and each figure is the median of the
# runs. Wall time and peak memory come from /usr/bin/time -v (for Wine, the maximum resident
# set of the Wine process, which is the Windows program), user and system time of the job's
# process likewise. Prints figures, ratios and the targets beside them; asserts nothing.
#
#   bench/jobs.sh [--runs N] [--cpus LIST]...
#     --runs N       runs per figure, default 3
#     --cpus LIST    hold every timed command to these processors (taskset -c LIST); "all"
#                    for no hold. Each --cpus is one pass; default: all, then 0,1, then 0
#   VOSSBAR_BENCH_SIZES="256 1024"  file sizes in MiB (default 1024, and 256 for a pass held
#                                   to one processor); "des-max" is the largest DES input,
#                                   2^31 - 1 bytes. DES is left out of sizes above that (it
#                                   refuses them), so "1024 des-max 5120" times the formats'
#                                   bounds beside 1 GiB: a size is skipped, with a message,
#                                   when the disk has less than six times it free (the input,
#                                   the three tools' outputs, the two decrypted files)
#   VOSSBAR_BENCH_METHODS="rc4"     the methods (default "des rc4")
#   VOSSBAR_BENCH_BATCHES="1000x64 10000x4:des 4x262144"  the batches, COUNTxKiB[:METHOD]
#                                   (default these three; METHOD: only that one): in every
#                                   pass, held as the pass is, one batch from the window
#                                   (bench/windows/run_batch) over a folder of COUNT random
#                                   files with the outputs beside them, the same into an output
#                                   folder of its own, a shell loop of `openssl enc` over them
#                                   and `cp -r` + `sync` of the folder, each on a fresh copy of
#                                   the folder that holds its inputs alone (under Wine each new
#                                   name reads its whole folder); "none" for no batch
#   VOSSBAR_BENCH_BASELINE_EXE=PATH another vossbar.exe (the one before a change, say) timed
#                                   on every batch beside this one, in turns
#   VOSSBAR_BENCH_AT_ONCE="10000x4" sets of small files, COUNTxKiB, for
#                                   bench/windows/jobs_at_once in every pass: the file steps
#                                   alone and the batch without its window, 1, 2, 4 and 8 files
#                                   at once, as many as the pass's processors and as many as
#                                   FileJobsAtOnce takes, in milliseconds per file, DES; "none"
#                                   for none
#   VOSSBAR_BENCH_AT_ONCE_RUNS=1    runs per figure of those (default 1: each figure one run)
#   VOSSBAR_BENCH_REMOVAL=1         also a 1 GiB DES encryption that deletes its original, against
#                                   the same job keeping it (bench/windows/removal_job, the file
#                                   job without the window; the original a fresh copy each run,
#                                   not timed): the read-back is one more read of the output;
#                                   the deleting job's phases (pass, flush and commit,
#                                   read-back, the rest with the deletion) beside it
#
# openssl's formats differ (its DES pads, neither has our length field), so only the times
# compare. vossbar flushes its output to the disk before it replaces the target, as cp +
# sync does; openssl leaves it in the page cache. The load average is printed before and
# after: figures taken beside other work are indicative only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
cpu_sets=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cpus) cpu_sets+=("$2"); shift 2 ;;
    *) echo "usage: $0 [--runs N] [--cpus LIST]..." >&2; exit 2 ;;
  esac
done
[ ${#cpu_sets[@]} -gt 0 ] || cpu_sets=(all 0,1 0)
methods=${VOSSBAR_BENCH_METHODS:-des rc4}

"$root/scripts/lib/install-deps.sh"
source "$root/scripts/lib/build.sh"
vossbar_build_program >/dev/null
vossbar_configure_wintests
cmake --build "$VOSSBAR_BUILD_DIR/wintests" --target answer_message_box message_box_only run_batch \
  removal_job jobs_at_once >/dev/null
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
box_only=$VOSSBAR_BUILD_DIR/wintests/bench/windows/message_box_only.exe
run_batch=$VOSSBAR_BUILD_DIR/wintests/bench/windows/run_batch.exe
removal_job=$VOSSBAR_BUILD_DIR/wintests/bench/windows/removal_job.exe
jobs_at_once=$VOSSBAR_BUILD_DIR/wintests/bench/windows/jobs_at_once.exe
baseline=${VOSSBAR_BENCH_BASELINE_EXE:-}
[ -z "$baseline" ] || [ -f "$baseline" ] || { echo "no such program: $baseline" >&2; exit 2; }
work=$VOSSBAR_BUILD_DIR/bench-jobs
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
export VOSSBAR_PASSWORD='bench password 1'
des_key=0123456789abcdef
rc4_key=00112233445566778899aabbccddeeff
win() { local p="Z:$1"; echo "${p//\//\\}"; }
hold=()

# timed NAME COMMAND...: syncs (not timed), then runs it under /usr/bin/time -v, held to the
# pass's processors; leaves the wall time in seconds (taken here, to the nanosecond), the
# peak MiB and the user and system seconds in $work/NAME.wall, .rss, .user and .sys.
timed() {
  local name=$1; shift
  sync
  local start; start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time" "${hold[@]}" "$@" >"$work/stdout" 2>"$work/stderr" ||
    { echo "FAILED: $*"; cat "$work/stderr"; exit 1; }
  echo "($(date +%s%N) - $start) / 1000000000" | bc -l >>"$work/$name.wall"
  awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }' \
    "$work/time" >>"$work/$name.rss"
  awk -F': ' '/User time/ { print $2 }' "$work/time" >>"$work/$name.user"
  awk -F': ' '/System time/ { print $2 }' "$work/time" >>"$work/$name.sys"
}

# boxed NAME PROGRAM ARGS...: a Windows program that ends in a message box, which the watcher
# (not held) answers.
boxed() {
  local name=$1 program=$2; shift 2
  rm -f "$work/answer"
  wine "$answer" 600 >"$work/answer" 2>/dev/null &
  local watcher=$!
  until grep -q ready "$work/answer" 2>/dev/null; do sleep 0.02; done
  timed "$name" wine "$program" "$@"
  wait "$watcher" || { echo "FAILED: $program $*: $(tail -1 "$work/answer")"; exit 1; }
}
# A job of the program.
vossbar_job() { local name=$1; shift; boxed "$name" "$exe" "$@"; }

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# The processors' busy and stolen time so far (/proc/stat, in ticks): on a virtual machine the
# host may run others on the same cores, and the guest's programs then run slower.
# cpu_ticks [LIST]: of the processors in LIST (taskset's form, "0,1" or "0-3"), else of all.
cpu_ticks() {
  awk -v list="${1:-all}" '
    BEGIN {
      n = split(list, parts, ",")
      for (k = 1; k <= n; ++k) {
        if (split(parts[k], range, "-") == 2) { for (c = range[1]; c <= range[2]; ++c) held["cpu" c] = 1 }
        else held["cpu" parts[k]] = 1
      }
    }
    (list == "all" && $1 == "cpu") || ($1 in held) { busy += $2 + $3 + $4 + $7 + $8; stolen += $9 }
    END { print busy, stolen }' /proc/stat
}
ticks_at_start=$(cpu_ticks)
# stolen_share TICKS_BEFORE [LIST]: the share of the processors' time since then that the host
# took away (a one-processor pass suffers from what is taken from its one processor).
stolen_share() {
  echo "$1 $(cpu_ticks "${2:-all}")" |
    awk '{ busy = $3 - $1; stolen = $4 - $2; printf "%.1f %%", busy + stolen ? 100 * stolen / (busy + stolen) : 0 }'
}
ratio() { echo "$1 / $2" | bc -l; }
# The largest input DES takes: its length field is a signed 32-bit number.
des_max=$(( (1 << 31) - 1 ))
# size_bytes ENTRY: the bytes of a VOSSBAR_BENCH_SIZES entry (MiB, or des-max).
size_bytes() { if [ "$1" = des-max ]; then echo "$des_max"; else echo $(( $1 << 20 )); fi; }
size_label() { if [ "$1" = des-max ]; then echo "2^31-1 B"; else echo "$1 MiB"; fi; }
free_bytes() { df -B1 --output=avail "$1" | tail -1 | tr -d ' '; }
# verdict VALUE OP LIMIT: "met" or "missed" for VALUE OP LIMIT (OP: >= or <=).
verdict() { if [ "$(echo "$1 $2 $3" | bc -l)" = 1 ]; then echo met; else echo missed; fi; }

batches=${VOSSBAR_BENCH_BATCHES:-1000x64 10000x4:des 4x262144}
[ "$batches" != none ] || batches=""
at_once_sets=${VOSSBAR_BENCH_AT_ONCE:-10000x4}
[ "$at_once_sets" != none ] || at_once_sets=""
at_once_runs=${VOSSBAR_BENCH_AT_ONCE_RUNS:-1}

# make_master COUNT KIB: a folder of COUNT random files of KIB KiB, made once for the whole run;
# leaves its path in $master.
make_master() {
  master=$work/master-$1x$2
  [ -d "$master" ] && return
  mkdir -p "$master"
  for i in $(seq "$1"); do head -c "$(($2 * 1024))" /dev/urandom >"$master/f$i.bin"; done
}
# fresh: a copy of $master at $work/fresh that holds its inputs alone (not timed), synced.
fresh() {
  rm -rf "$work/fresh" "$work/out"
  cp -r "$master" "$work/fresh"
  sync
}

# The window's batches of one pass, held as the pass is; with $baseline, that program too.
time_batches() {
  [ -n "$batches" ] || return 0
  echo
  echo "batches ($cpus; encrypt; median of $runs runs; each tool on a fresh copy of the folder):"
  # The timed process is the driver; the peak is the program's own private memory, which the
  # driver reads from the system before the program ends.
  printf '%-20s %9s %9s %9s %9s %9s %9s %9s\n' "batch" "vossbar" "into dir" "before" "openssl" \
    "cp+sync" "ssl/vsb" "peak MiB"
  for batch in $batches; do
    local spec=${batch%%:*} only=""
    [ "$spec" = "$batch" ] || only=${batch#*:}
    local count=${spec%x*} kib=${spec#*x}
    make_master "$count" "$kib"
    for method in $methods; do
      [ -z "$only" ] || [ "$only" = "$method" ] || continue
      if [ "$method" = des ]; then ssl=(-des-ecb -K "$des_key"); else ssl=(-rc4 -K "$rc4_key"); fi
      ssl+=(-provider legacy -provider default)
      rm -f "$work"/batch.* "$work"/batchdir.* "$work"/before.* "$work"/sslloop.* "$work"/cpr.*
      : >"$work/batch.peak"
      for _ in $(seq "$runs"); do
        fresh
        timed batch wine "$run_batch" "$exe" "$method" "$(win "$work/fresh")"
        sed -n 's/^peak private \([0-9.]*\).*/\1/p' "$work/stdout" >>"$work/batch.peak"
        [ "$(find "$work/fresh" -name '*.vsb' | wc -l)" = "$count" ] || echo "  MISSING: batch outputs"
        fresh
        mkdir "$work/out"
        timed batchdir wine "$run_batch" "$exe" "$method" "$(win "$work/fresh")" "$(win "$work/out")"
        [ "$(find "$work/out" -name '*.vsb' | wc -l)" = "$count" ] || echo "  MISSING: outputs in the folder"
        if [ -n "$baseline" ]; then
          fresh
          timed before wine "$run_batch" "$baseline" "$method" "$(win "$work/fresh")"
        fi
        fresh
        timed sslloop bash -c 'for f in "$1"/*.bin; do openssl enc "${@:2}" -in "$f" -out "$f.ssl"; done' \
          _ "$work/fresh" "${ssl[@]}"
        rm -rf "$work/fresh" "$work/copy"
        sync
        timed cpr bash -c 'cp -r "$1" "$2" && sync' _ "$master" "$work/copy"
        rm -rf "$work/copy"
      done
      local b o c d before="-" over=""
      b=$(median "$work/batch.wall") d=$(median "$work/batchdir.wall") o=$(median "$work/sslloop.wall")
      c=$(median "$work/cpr.wall")
      if [ -n "$baseline" ]; then
        before=$(printf '%.2fs' "$(median "$work/before.wall")")
        over=$(ratio "$b" "$(median "$work/before.wall")")
      fi
      local peak; peak=$(median "$work/batch.peak")
      printf '%-20s %8.2fs %8.2fs %9s %8.2fs %8.2fs %8.2fx %9s\n' "$count x $kib KiB $method" "$b" "$d" \
        "$before" "$o" "$c" "$(ratio "$o" "$b")" "$peak"
      batch_verdicts+=("$(printf '  %-40s %8.1f MiB  <= 64 MiB  %s' "peak memory, $count x $kib KiB $method" \
        "$peak" "$(verdict "$peak" "<=" 64)")")
      if [ -n "$over" ]; then
        batch_verdicts+=("$(printf '  %-40s %8.2fx     <= 1x     %s' "$count x $kib KiB $method over before" \
          "$over" "$(verdict "$over" "<=" 1)")")
      fi
      if [ "$cpus" = all ] && [ "$count" = 10000 ] && [ "$kib" = 4 ]; then
        batch_verdicts+=("$(printf '  %-40s %8.2fx     >= 1.5x   %s' "$count x $kib KiB $method against openssl" \
          "$(ratio "$o" "$b")" "$(verdict "$(ratio "$o" "$b")" ">=" 1.5)")")
      fi
      if [ "$cpus" = all ] && [ "$count" = 1000 ] && [ "$kib" = 64 ]; then
        batch_verdicts+=("$(printf '  %-40s %8.2fx     >= 2x     %s' "$count x $kib KiB $method against openssl" \
          "$(ratio "$o" "$b")" "$(verdict "$(ratio "$o" "$b")" ">=" 2)")")
      fi
    done
  done
  rm -rf "$work/fresh" "$work/out"
}

# The files' jobs at once of one pass, without the window: the steps alone and the batch, each
# figure on a fresh copy of the folder, DES.
time_at_once() {
  [ -n "$at_once_sets" ] || return 0
  for at_once_set in $at_once_sets; do
    local count=${at_once_set%x*} kib=${at_once_set#*x}
    make_master "$count" "$kib"
    echo
    echo "files' jobs at once ($cpus; $count x $kib KiB, des; ms per file, median of $at_once_runs; a fresh copy each):"
    printf '%-24s %9s %9s %9s %9s\n' "at once" "steps" "batch" "checks" "jobs"
    # 0: as many as the program chooses on these processors.
    for n in $(printf '%s\n' 1 2 4 8 "$processors" | sort -nu) 0; do
      rm -f "$work"/steps.ms "$work"/batchms.* "$work"/checks.ms "$work"/jobs.ms
      local label=$n
      for _ in $(seq "$at_once_runs"); do
        fresh
        "${hold[@]}" wine "$jobs_at_once" steps "$n" des "$(win "$work/fresh")" >"$work/stdout" 2>"$work/stderr" ||
          { echo "FAILED: jobs_at_once steps $n"; cat "$work/stdout" "$work/stderr"; exit 1; }
        sed -n 's/.*, \([0-9.]*\) ms per file.*/\1/p' "$work/stdout" >>"$work/steps.ms"
        fresh
        "${hold[@]}" wine "$jobs_at_once" batch "$n" des "$(win "$work/fresh")" >"$work/stdout" 2>"$work/stderr" ||
          { echo "FAILED: jobs_at_once batch $n"; cat "$work/stdout" "$work/stderr"; exit 1; }
        sed -n 's/.*, \([0-9.]*\) ms per file.*/\1/p' "$work/stdout" >>"$work/batchms.ms"
        sed -n 's/.*(checks \([0-9.]*\),.*/\1/p' "$work/stdout" >>"$work/checks.ms"
        sed -n 's/.*jobs \([0-9.]*\)).*/\1/p' "$work/stdout" >>"$work/jobs.ms"
        [ "$n" != 0 ] || label="as chosen ($(sed -n 's/^batch \([0-9]*\) at once.*/\1/p' "$work/stdout"))"
      done
      printf '%-24s %9.3f %9.3f %9.3f %9.3f\n' "$label" "$(median "$work/steps.ms")" "$(median "$work/batchms.ms")" \
        "$(median "$work/checks.ms")" "$(median "$work/jobs.ms")"
    done
  done
  rm -rf "$work/fresh"
}

echo "vossbar.exe under $(wine --version) beside $(openssl version | cut -d' ' -f1-2), cp and" \
     "sync; $(nproc) processors; median of $runs runs; load average before: $(load)"
for cpus in "${cpu_sets[@]}"; do
  if [ "$cpus" = all ]; then hold=(); else hold=(taskset -c "$cpus"); fi
  processors=$("${hold[@]}" nproc)
  pass_ticks=$(cpu_ticks "$cpus")
  sizes=${VOSSBAR_BENCH_SIZES:-1024}
  [ -n "${VOSSBAR_BENCH_SIZES:-}" ] || [ "$processors" -gt 1 ] || sizes=256
  # Held to two processors the DES job is to be 3 times openssl's speed, else 10 times.
  des_target=10
  [ "$cpus" = all ] || [ "$processors" -gt 2 ] || des_target=3
  echo
  echo "processors: $cpus ($processors)"
  printf '%-18s %9s %9s %9s %9s %9s %9s %7s %7s %7s\n' "job" "vossbar" "openssl" "cp+sync" \
    "ssl/vsb" "vsb/cp" "peak RSS" "user" "sys" "cp sys"
  # What every job costs whatever its size: Wine starting the program, its message box, its
  # exit. The work of a large job is its time less this. Beside it, the least any program
  # ending in a message box costs here.
  head -c 1048576 /dev/urandom >"$work/small.bin"
  rm -f "$work"/*.wall "$work"/*.rss "$work"/*.user "$work"/*.sys
  for _ in $(seq "$runs"); do
    boxed box "$box_only"
    vossbar_job des enc "$(win "$work/small.bin")" "$(win "$work/small.des")" des
    vossbar_job rc4 enc "$(win "$work/small.bin")" "$(win "$work/small.rc4")" rc4
  done
  for small in "box:message box only" "des:1 MiB des enc" "rc4:1 MiB rc4 enc"; do
    printf '%-18s %8.2fs %48s %6.2fs %6.2fs\n' "${small#*:}" "$(median "$work/${small%%:*}.wall")" \
      "" "$(median "$work/${small%%:*}.user")" "$(median "$work/${small%%:*}.sys")"
  done
  echo "                   (what any job costs: start, message box, exit; the box alone beside)"
  verdicts=()
  declare -A per_gib=()  # the 1 GiB job's seconds per GiB, by method and action
  for entry in $sizes; do
    bytes=$(size_bytes "$entry") label=$(size_label "$entry")
    size_methods=()
    for method in $methods; do
      [ "$method" = des ] && [ "$bytes" -gt "$des_max" ] && continue
      size_methods+=("$method")
    done
    if [ "$(free_bytes "$work")" -lt $((6 * bytes)) ]; then
      echo "$label: skipped, the disk of $work has $(( $(free_bytes "$work") >> 20 )) MiB free," \
           "$(( 6 * bytes >> 20 )) MiB needed"
      continue
    fi
    in=$work/in.bin
    head -c "$bytes" /dev/urandom >"$in"
    for method in "${size_methods[@]}"; do
      if [ "$method" = des ]; then ssl=(-des-ecb -K "$des_key"); else ssl=(-rc4 -K "$rc4_key"); fi
      ssl+=(-provider legacy -provider default)
      for action in enc dec; do
        rm -f "$work"/*.wall "$work"/*.rss "$work"/*.user "$work"/*.sys
        for _ in $(seq "$runs"); do
          if [ "$action" = enc ]; then
            vossbar_job vsb enc "$(win "$in")" "$(win "$work/vsb.$method")" "$method"
            timed ssl openssl enc "${ssl[@]}" -in "$in" -out "$work/ssl.$method"
            timed cp sh -c 'cp "$1" "$2" && sync "$2"' - "$in" "$work/cp.out"
          else
            vossbar_job vsb dec "$(win "$work/vsb.$method")" "$(win "$work/back.$method")" \
              "$method"
            timed ssl openssl enc -d "${ssl[@]}" -in "$work/ssl.$method" \
              -out "$work/sslback.$method"
            timed cp sh -c 'cp "$1" "$2" && sync "$2"' - "$work/vsb.$method" "$work/cp.out"
          fi
          rm -f "$work/cp.out"
        done
        v=$(median "$work/vsb.wall") o=$(median "$work/ssl.wall") c=$(median "$work/cp.wall")
        rss=$(median "$work/vsb.rss") user=$(median "$work/vsb.user") sys=$(median "$work/vsb.sys")
        cp_sys=$(median "$work/cp.sys")
        faster=$(ratio "$o" "$v") over=$(ratio "$v" "$c")
        printf '%-18s %8.2fs %8.2fs %8.2fs %8.2fx %8.2fx %5.0f MiB %6.2fs %6.2fs %6.2fs\n' \
          "$label $method $action" "$v" "$o" "$c" "$faster" "$over" "$rss" "$user" "$sys" \
          "$cp_sys"
        if [ "$method" = rc4 ]; then
          verdicts+=("$(printf '  %-40s %8.2f      < 0.25    %s' \
            "RC4 $action $label: system / wall time" "$(ratio "$sys" "$v")" \
            "$(verdict "$(ratio "$sys" "$v")" "<" 0.25)")")
          [ "$processors" != 1 ] || verdicts+=("$(printf '  %-40s %8.2fx     >= 1x     %s' \
            "RC4 $action $label against openssl" "$faster" "$(verdict "$faster" ">=" 1)")")
        fi
        # From 1 GiB on: memory stays flat, and so does the time per GiB, against the 1 GiB
        # job's of this pass when it ran before.
        gib=$(echo "$bytes / 1073741824" | bc -l)
        if [ "$bytes" -ge $((1 << 30)) ]; then
          verdicts+=("$(printf '  %-40s %8.1f MiB  <= 64 MiB  %s' \
            "peak memory, $method $action $label" "$rss" "$(verdict "$rss" "<=" 64)")")
        fi
        if [ "$bytes" -gt $((1 << 30)) ] && [ -n "${per_gib[$method.$action]:-}" ]; then
          slower=$(ratio "$(ratio "$v" "$gib")" "${per_gib[$method.$action]}")
          verdicts+=("$(printf '  %-40s %8.2fx     <= 1.1x   %s' \
            "$method $action $label per GiB over 1 GiB's" "$slower" "$(verdict "$slower" "<=" 1.1)")")
        fi
        if [ "$bytes" = $((1 << 30)) ]; then
          per_gib[$method.$action]=$v
          if [ "$method" = des ]; then
            verdicts+=("$(printf '  %-40s %8.2fx     >= %2dx    %s' "DES $action against openssl" \
              "$faster" "$des_target" "$(verdict "$faster" ">=" "$des_target")")")
            [ "$cpus" != all ] || verdicts+=("$(printf '  %-40s %8.2fx     <= 2x     %s' \
              "DES $action over cp + sync" "$over" "$(verdict "$over" "<=" 2)")")
          elif [ "$cpus" = all ]; then
            verdicts+=("$(printf '  %-40s %8.2fx     >= 1.5x   %s' "RC4 $action against openssl" \
              "$faster" "$(verdict "$faster" ">=" 1.5)")")
          fi
        fi
        if [ "$action" = dec ]; then
          cmp -s "$in" "$work/back.$method" || echo "  DIFFERENT: $method round trip of $label"
          cmp -s "$in" "$work/sslback.$method" || echo "  DIFFERENT: openssl $method round trip"
          rm -f "$work/vsb.$method" "$work/back.$method" "$work/ssl.$method" \
            "$work/sslback.$method"
        fi
      done
    done
  done
  batch_verdicts=()
  time_batches
  time_at_once
  echo "  (time stolen by the host from processors $cpus during this pass:" \
       "$(stolen_share "$pass_ticks" "$cpus"))"
  verdicts+=("${batch_verdicts[@]}")
  if [ ${#verdicts[@]} -gt 0 ]; then
    echo "targets ($cpus):"
    printf '%s\n' "${verdicts[@]}"
  fi
done

# The deletion of the original, without a hold: the same 1 GiB DES encryption keeping its
# original and deleting it, in turns; the original is a fresh copy before each run.
if [ "${VOSSBAR_BENCH_REMOVAL:-0}" = 1 ]; then
  hold=()
  echo
  echo "1 GiB DES encryption deleting its original (median of $runs runs):"
  head -c $((1 << 30)) /dev/urandom >"$work/removal.src"
  rm -f "$work"/keep.wall "$work"/delete.wall "$work"/phase.*
  phases="pass flush-commit read-back rest"
  for _ in $(seq "$runs"); do
    for mode in keep delete; do
      cp "$work/removal.src" "$work/removal.in"
      rm -f "$work/removal.vsb"
      timed "$mode" wine "$removal_job" des "$(win "$work/removal.in")" "$(win "$work/removal.vsb")" "$mode"
      [ "$mode" = keep ] || [ ! -e "$work/removal.in" ] || echo "  NOT DELETED: $(cat "$work/stdout")"
      # The deleting job's phases, as its progress showed them (removal_job).
      for phase in $phases; do
        sed -n "s/^phases:.* $phase \([0-9.]*\).*/\1/p" "$work/stdout" >>"$work/phase.$phase"
      done
    done
  done
  k=$(median "$work/keep.wall") d=$(median "$work/delete.wall")
  printf '%-18s %8.2fs\n%-18s %8.2fs\n' "keeping" "$k" "deleting" "$d"
  # The rest: the digests' comparison, the deletion of the 1 GiB original and the job's end.
  for phase in $phases; do
    [ -s "$work/phase.$phase" ] && printf '  %-16s %8.2fs\n' "$phase" "$(median "$work/phase.$phase")"
  done
  printf '  %-40s %8.2fx     <= 1.6x   %s\n' "deleting over keeping" "$(ratio "$d" "$k")" \
    "$(verdict "$(ratio "$d" "$k")" "<=" 1.6)"
  rm -f "$work"/removal.*
fi

echo
echo "ssl/vsb: how many times faster the vossbar job is than openssl enc; vsb/cp: the job's"
echo "time over cp + sync of the same file (for batches: the openssl loop over the window's"
echo "batch, start and summary included; into dir: the batch into an output folder of its own;"
echo "before: VOSSBAR_BENCH_BASELINE_EXE's batch). Peak RSS, user and sys: /usr/bin/time -v of the"
echo "Wine process (the program), median of the runs; cp sys: the system time of cp + sync,"
echo "which copy the same bytes through the page cache. Load average after: $(load); time"
echo "stolen by the host from this machine's busy processors during the run: $(stolen_share "$ticks_at_start")"
