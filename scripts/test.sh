#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# through CTest; before that, the foundation's tests also run under ThreadSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
mkdir -p "$here/build"
jobs=${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 8)}

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# Software OpenGL: keep llvmpipe from taking every core per context.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

echo "== ThreadSanitizer: foundation"
bash "$here/scripts/build.sh" "$here/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_SANITIZE=thread -DKORVANE_FOUNDATION_ONLY=ON -DKORVANE_BUILD_BENCH=OFF -DKORVANE_BUILD_FUZZ=OFF
# gcc's libgomp is not built for ThreadSanitizer: OpenMP cases (label or name "OpenMP") stay out of this run.
(cd "$here/build/tsan" && ctest -j "$jobs" --output-on-failure --timeout 300 -LE openmp -E OpenMP > ../tsan.log 2>&1) \
  || { cat "$here/build/tsan.log"; exit 1; }
tail -n 3 "$here/build/tsan.log"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: everything"
bash "$here/scripts/build.sh" "$here/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=address,undefined
cd "$here/build/asan"
ctest -j "$jobs" --output-on-failure --timeout 600
