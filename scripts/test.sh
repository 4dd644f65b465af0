#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD=${BUILD:-build}
# Optimised without debug information, with precompiled headers
# (cmake/pch.cmake): the fastest full build on a small machine.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZQ_WERROR=ON \
  -DZQ_PCH=ON
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"

# The table engine under AddressSanitizer and UndefinedBehaviorSanitizer:
# only the engine's library and its tests of damaged files, failed writes
# and killed writers (test_dbf_damage), so the job stays a few minutes on a
# small machine.
SAN_BUILD=${SAN_BUILD:-build-sanitize}
SAN_FLAGS="-O1 -g0 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$SAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_WERROR=ON -DZQ_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELEASE="$SAN_FLAGS -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$SAN_BUILD" -j "$(nproc)" --target test_dbf_damage
# One shard of the tests per core, side by side, as CTest runs the others.
# Syncs are skipped as under CTest, save in the tests of crashes, which turn
# them back on. Every shard's output is shown, then the job fails if any
# shard failed.
SHARDS=$(nproc)
rm -f "$SAN_BUILD"/shard-*.log
pids=()
for ((i = 0; i < SHARDS; i++)); do
  GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$i ZQ_TEST_SKIP_DISK_SYNC=1 \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$SAN_BUILD"/tests/test_dbf_damage \
    --gtest_filter='DamagedFiles.*:CorruptFiles.*:CdxJournal.*:CrashConsistency.*:-CrashConsistency.WritersKilledAtRandom*' \
    > "$SAN_BUILD/shard-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
cat "$SAN_BUILD"/shard-*.log
exit "$failed"
