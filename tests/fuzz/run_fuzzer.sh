#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a working copy of its seed corpus, so the
# committed seeds stay as they are. Any finding ends it non-zero.
#   run_fuzzer.sh TARGET SEEDS WORKDIR [SECONDS]
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=${4:-${VOSSBAR_FUZZ_SECONDS:-30}}
mkdir -p "$work/corpus" "$work/findings"
cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
exec "$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus"
