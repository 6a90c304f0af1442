#!/usr/bin/env bash
# Builds the channel codec's libFuzzer target with clang in its own build folder and runs
# it for a bounded time over the checked-in seeds. Exits non-zero when the fuzzer finds a
# crash, a sanitizer report, an oversized allocation or a slow input.
#
#   scripts/fuzz-codec.sh <seconds>
#
# Environment: TOVRA_FUZZ_BUILD_DIR (default <repo>/build-fuzz), TOVRA_BUILD_JOBS (4).
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 <seconds>" >&2
  exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TOVRA_BUILD_JOBS:-4}"
seeds="$root/tests/platform/channels/fuzz/corpus"

# Coverage and sanitizers for everything the fuzzer links (the library under test too);
# the fuzzer's own main is added on the target alone.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DTOVRA_ONLY_DIRS="platform/async;platform/channels" \
  -DTOVRA_FUZZ=ON -DTOVRA_BUILD_TESTS=ON -DTOVRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target channels_codec_fuzz -j "$jobs"

# New inputs go to the work corpus; the checked-in seeds are only read.
work="$build/fuzz/codec/corpus"
artifacts="$build/fuzz/codec/findings/"
mkdir -p "$work" "$artifacts"

echo "Fuzzing the channel codec for ${seconds}s (findings go to $artifacts)"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  "$build/bin/channels_codec_fuzz" \
  -max_total_time="$seconds" \
  -max_len=65536 \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -malloc_limit_mb=128 \
  -artifact_prefix="$artifacts" \
  -print_final_stats=1 \
  "$work" "$seeds"
