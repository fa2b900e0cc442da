#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# through CTest; before that, the foundation, node-graph, engine and plug-in tests also run under
# ThreadSanitizer (without OpenMP cases and without OpenGL), and after it every test runs once more
# with every SIMD form turned off, so that the scalar forms are exercised end to end.
# First of all, the C++ lines the branch changed are checked against .clang-format.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
mkdir -p "$here/build"
jobs=${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 8)}

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp"
# Software OpenGL: keep llvmpipe from taking every core per context.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

echo "== Format of the changed lines"
bash "$here/scripts/format-check.sh"

echo "== ThreadSanitizer: foundation, node graph, engine and plug-ins"
# Only the test executables of these folders are built; the plug-in ones are found by name, so a new
# plug-in's test_plugins_<name> joins the run by itself.
tsan="$here/build/tsan"
cmake -S "$here" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=thread \
  -DKORVANE_FOUNDATION_ONLY=OFF -DKORVANE_BUILD_BENCH=OFF -DKORVANE_BUILD_FUZZ=OFF > "$tsan.configure.log" 2>&1 || { cat "$tsan.configure.log"; exit 1; }
tsan_targets=(test_foundation test_nodegraph test_engine)
tsan_targets+=($(cmake --build "$tsan" --target help 2>/dev/null | grep -o 'test_plugins_[A-Za-z0-9_]*' | sort -u))
cmake --build "$tsan" -j "$jobs" --target "${tsan_targets[@]}" > "$tsan.build.log" 2>&1 || { tail -n 80 "$tsan.build.log"; exit 1; }
# Left out, by convention:
# - OpenMP cases (ctest label "openmp", or "OpenMP" in the test name): gcc's libgomp is not built for
#   ThreadSanitizer, so its barriers are invisible to it. A case that tries the OpenMP model among
#   others without saying so in its name runs with OMP_THREAD_LIMIT=1: its parallel regions stay on
#   the calling thread, so libgomp has no barrier to hide;
# - everything that draws through Mesa: KORVANE_TEST_NO_GL makes the shared test context
#   (tests/support/GpuTestContext.h, also behind tests/gl/support) open no context, and every GPU
#   test skips itself through its KORVANETEST_REQUIRE_GL / KELMO_REQUIRE_GL check. Fixtures that open
#   an EGL context of their own find no EGL vendor library (the file named below does not exist), so
#   they get no display and skip as on a machine without OpenGL;
# - what still slips through: tests/tsan.supp suppresses reports from inside libgomp and Mesa.
(cd "$tsan" && KORVANE_TEST_NO_GL=1 OMP_THREAD_LIMIT=1 __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/no-egl-vendor.json \
   ctest -j "$jobs" --output-on-failure --timeout 300 \
   -L '^(foundation|nodegraph|engine|plugins/.+)$' -LE openmp -E OpenMP > ../tsan.log 2>&1) \
  || { cat "$here/build/tsan.log"; exit 1; }
# The summary (the list of skipped GPU tests follows it in the log).
grep -E "tests passed|Total Test time" "$here/build/tsan.log"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: everything"
bash "$here/scripts/build.sh" "$here/build/asan" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=address,undefined
cd "$here/build/asan"
ctest -j "$jobs" --output-on-failure --timeout 600

# The same build again, so that the second run costs no compile of its own.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer, every SIMD form off (KORVANE_SDK_DISABLE_SIMD=1): everything"
KORVANE_SDK_DISABLE_SIMD=1 ctest -j "$jobs" --output-on-failure --timeout 600
