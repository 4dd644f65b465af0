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

# The checked build: the runtime and the table engine compiled again with
# AddressSanitizer, UndefinedBehaviorSanitizer and the engine's invariant
# checks (cmake/zq.cmake), in the same build folder. Their tests run over
# them, and so do the routines that keep a table across a script
# (test_held_tables_checked), linked with the layers above as built above,
# so the job compiles little beyond the engine.
cmake --build "$BUILD" -j "$(nproc)" --target test_dbf_checked test_held_tables_checked
# One shard of the engine's tests per core, side by side, as CTest runs the
# others. Syncs are skipped as under CTest, save in the tests of crashes,
# which turn them back on. Every shard's output is shown, then the job
# fails if any shard failed. The random killed writers run in the suite
# above: under the sanitizer they take longer than the rest together.
SHARDS=$(nproc)
rm -f "$BUILD"/checked-*.log
pids=()
export ZQ_TEST_SKIP_DISK_SYNC=1 UBSAN_OPTIONS=print_stacktrace=1
for ((i = 0; i < SHARDS; i++)); do
  GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$i ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$BUILD"/tests/test_dbf_checked --gtest_filter='-CrashConsistency.WritersKilledAtRandom*' \
    > "$BUILD/checked-$i.log" 2>&1 &
  pids+=($!)
done
# The GUI kit's libraries keep allocations to the end, so leaks are not
# looked for here; a table freed under its routine is.
(cd "$BUILD" && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 tests/test_held_tables_checked > checked-held.log 2>&1) &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
cat "$BUILD"/checked-*.log
exit "$failed"
