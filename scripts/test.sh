#!/usr/bin/env bash
# Sets up a fresh machine, builds the normal and the sanitizer
# configurations, runs every test in both, then runs each fuzzer briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${VANTELO_JOBS:-$(nproc)}  # VANTELO_JOBS caps the parallel jobs
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

echo "== normal build"
cmake -G Ninja -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVANTELO_BENCH=ON
cmake --build build/normal -j "$jobs"
ctest --test-dir build/normal -j "$jobs" --output-on-failure

echo "== sanitizer build"
cmake -G Ninja -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVANTELO_SANITIZE=ON -DBUILD_TESTING=ON \
  -DVANTELO_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure

echo "== fuzzers"
CC=clang CXX=clang++ cmake -G Ninja -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTELO_FUZZ=ON -DVANTELO_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target fuzzers
shopt -s nullglob
fuzzers=(fuzz/*.cpp)
# Each fuzzer runs 20 s, less when there are so many that the stage would
# pass its budget (7 minutes of running).
budget=${VANTELO_FUZZ_BUDGET:-420}
share=$(( budget / (${#fuzzers[@]} > 0 ? ${#fuzzers[@]} : 1) ))
seconds=${VANTELO_FUZZ_SECONDS:-$(( share < 20 ? share : 20 ))}
for src in "${fuzzers[@]}"; do
  name=$(basename "$src" .cpp)
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "-- $name for ${seconds}s"
  # Undefined behaviour halts the run (the build does not recover from it).
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/fuzz/fuzz/$name -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 5
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzzer $name failed"; exit 1; }
done
echo "all tests passed"
