#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers in build/fuzz, then fuzzes
# one of them (record, store or content) for the given seconds, starting from the seed corpus.
# New inputs are kept in build/fuzz/corpus-TARGET; crashes in build/fuzz/crashes-TARGET.
#   tools/fuzz/run.sh record 600
set -euo pipefail
cd "$(dirname "$0")/../.."
target=${1:-record}
seconds=${2:-60}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTINY_ISLES_FUZZ=ON -DTINY_ISLES_TESTS=OFF -DTINY_ISLES_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "${JOBS:-4}" --target "fuzz-$target"
# The content readers check references against the staged assets.
if [ "$target" = content ]; then cmake --build build/fuzz -j "${JOBS:-4}" --target assets; fi
mkdir -p "build/fuzz/corpus-$target" "build/fuzz/crashes-$target"
exec "build/fuzz/tools/fuzz/fuzz-$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="build/fuzz/crashes-$target/" "build/fuzz/corpus-$target" "tools/fuzz/corpus/$target"
