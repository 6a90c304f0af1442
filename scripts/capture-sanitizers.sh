#!/usr/bin/env bash
# Builds the capture plug-in's library, the channels it talks through and its
# start/stop stress test with AddressSanitizer and with ThreadSanitizer (clang), each
# in its own build folder, and runs the stress test under both against the private
# PulseAudio daemon that the test starts itself. Nothing else of Tovra is built here.
# Exits non-zero on a failed test or any sanitizer report.
#
# Environment: TOVRA_BUILD_JOBS (default: the number of processors, at most 4).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TOVRA_BUILD_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}

# Newer kernels randomise mappings more than ThreadSanitizer's memory layout allows;
# running without address randomisation keeps it working there.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi

run() {
  local sanitizer=$1 build=$2
  echo "== capture stress test under ${sanitizer} sanitizer (${build})"
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTOVRA_SANITIZE="$sanitizer" -DTOVRA_BUILD_BENCHMARKS=OFF \
    -DTOVRA_ONLY_DIRS="platform/async;platform/channels;tovra_audio_macos_korvel" > "$build/configure.log" \
    || { cat "$build/configure.log"; return 1; }
  cmake --build "$build" --target capture_stress_test -j"$jobs"
  "${norandom[@]}" "$build/bin/capture_stress_test" --gtest_color=no
}

# The suppressions name libpulse's functions, which the sanitizers read from a stack only
# through the symbolizer; clang installed without its recommends brings none, and
# without it the suppressions would match nothing. Name it explicitly (Debian's llvm-14
# installs it under a versioned name only).
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [ -z "$symbolizer" ]; then
  echo "No llvm-symbolizer: install llvm-14 (scripts/install-deps.sh does)" >&2
  exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:external_symbolizer_path=$symbolizer"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/capture-tsan.supp:external_symbolizer_path=$symbolizer"

run address "$root/build-san-asan"
run thread "$root/build-san-tsan"
echo "== capture sanitizer builds: no report"
