#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang, libFuzzer, AddressSanitizer and UBSan) in their own
# build folder and runs each over its seed corpus for a bounded time, several at once. Fails when
# a target reports a crash, a leak, undefined behaviour, a hang or a blow-up of its memory; the
# input that did it is kept in the build folder (the log names it). Prints per target the
# executions and libFuzzer's coverage figures (cov: code edges, ft: features).
#
#   bash tools/fuzz.sh                 every target, FUZZ_SECONDS (30) or FUZZ_RUNS (200000) each
#   bash tools/fuzz.sh --long          every target for 10 minutes, the grown corpus kept
#   bash tools/fuzz.sh names skeleton  only these targets
#
# FUZZ_JOBS: targets run at once (default: the cores); JOBS: build jobs (default: the cores);
# BUILD_DIR (build-fuzz); RESOURCES_FROM: a built resource folder to start from (saves the asset
# step its first run).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-30}
RUNS=${FUZZ_RUNS:-200000}
LONG=0
targets=()
for a in "$@"; do
  case "$a" in
    --long) LONG=1 ;;
    *) targets+=("$a") ;;
  esac
done
if [ "$LONG" = 1 ]; then
  SECONDS_EACH=${FUZZ_SECONDS:-600}
  RUNS=${FUZZ_RUNS:--1}
fi
CORES=$(nproc)
JOBS=${JOBS:-$CORES}

bash tools/setup.sh
if [ ! -d "$BUILD_DIR/resources" ] && [ -n "${RESOURCES_FROM:-}" ] && [ -d "$RESOURCES_FROM" ]; then
  mkdir -p "$BUILD_DIR"
  cp -a "$RESOURCES_FROM" "$BUILD_DIR/resources"
fi
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIVOKA_FUZZ=ON -DMIVOKA_SHARED_LIBS=ON -DMIVOKA_DEBUG_INFO=lines \
  -DMIVOKA_ASSET_JOBS="$JOBS" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target all assets

if [ ${#targets[@]} -eq 0 ]; then
  for d in tests/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
PAR=${FUZZ_JOBS:-$CORES}
[ "$PAR" -gt ${#targets[@]} ] && PAR=${#targets[@]}

OUT="$BUILD_DIR/fuzz-out"
mkdir -p "$OUT"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local exe="$BUILD_DIR/tests/fuzz/fuzz_$t"
  local grown="$BUILD_DIR/fuzz-corpus/$t"
  [ "$LONG" = 1 ] || rm -rf "$grown"
  mkdir -p "$grown"
  if [ ! -x "$exe" ]; then
    echo "no fuzz target $t" >"$OUT/$t.log"
    return 1
  fi
  local dict=()
  [ -f "$ROOT/tests/fuzz/$t.dict" ] && dict=(-dict="$ROOT/tests/fuzz/$t.dict")
  # New inputs go to the first folder; the committed seeds are only read.
  "$exe" "${dict[@]}" -max_total_time="$SECONDS_EACH" -runs="$RUNS" -timeout=25 -rss_limit_mb=2560 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$OUT/$t-" \
    "$grown" "$ROOT/tests/fuzz/corpus/$t" >"$OUT/$t.log" 2>&1
}

pids=()
names=()
status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PAR" ]; do sleep 1; done
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
results=()
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then results+=(ok); else results+=(FAILED); status=1; fi
done

printf '%-14s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for i in "${!names[@]}"; do
  t=${names[$i]}
  log="$OUT/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1)
  cov=$(echo "$last" | awk '{print $2}')
  ft=$(echo "$last" | awk '{print $4}')
  corp=$(echo "$last" | awk '{print $6}')
  printf '%-14s %12s %8s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" \
    "${results[$i]}"
done
if [ "$status" -ne 0 ]; then
  for i in "${!names[@]}"; do
    [ "${results[$i]}" = FAILED ] || continue
    echo "---- ${names[$i]} ($OUT/${names[$i]}.log, last lines)"
    tail -60 "$OUT/${names[$i]}.log"
  done
fi
exit "$status"
