#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors), checks the layout of the sources, and runs every
# test headless; then runs the suite again in the optimized build the run command makes, where a read
# of freed memory inside Qt or the client library is not hidden by the sanitizers. A failure in
# either run fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror $files
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELD_SANITIZE=ON -DVELD_WERROR=ON "${launcher[@]}"
cmake --build build-asan -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || failed=1
cmake -S . -B build-release-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELD_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build build-release-test -j"$(nproc)"
ctest --test-dir build-release-test --output-on-failure -j"$(nproc)" || failed=1
exit "$failed"
