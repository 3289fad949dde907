#!/usr/bin/env bash
# The whole suite: installs what is missing, builds and runs every test through CTest, then the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets for a bounded time.
# Usage: scripts/test.sh [--quick]   (--quick: the plain build only)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"

jobs="$(nproc)"
werror=OFF
[ -n "${CI:-}" ] && werror=ON
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

configure() { # build dir, extra cmake arguments
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" -G Ninja -C "$root/scripts/settings/test.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNEL_WERROR="$werror" "$@" >/dev/null
}

echo "== build"
configure build
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

[ "${1:-}" = "--quick" ] && exit 0

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
# intercept_tls_get_addr=0: the runtimes of GCC up to 13 and LLVM up to 16 can take a thread's dynamic
# TLS block for an old glibc header and read past it, and LeakSanitizer's tracer then dies at exit
# ("Tracer caught signal 11") after a test has passed. Leaks are still found; only that guess is off.
configure build-asan -DTRUNEL_SANITIZE=ON -DTRUNEL_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0" \
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

echo "== fuzz targets (clang, libFuzzer)"
cmake -S "$root" -B build-fuzz -G Ninja -C "$root/scripts/settings/test.cmake" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRUNEL_FUZZ=ON -DTRUNEL_BUILD_TESTS=OFF -DTRUNEL_WERROR="$werror" >/dev/null
cmake --build build-fuzz -j "$jobs"
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --timeout 900 --no-tests=ignore
