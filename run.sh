#!/usr/bin/env bash
# One entry point for the whole project, from a fresh Debian machine:
#   ./run.sh demo    install what is missing, build, run the demo in Octave
#   ./run.sh test    install what is missing, build, run every test
#   ./run.sh bench   install what is missing, build, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

readonly build_dir=build
readonly portable_build_dir=build-portable
readonly fuzz_build_dir=build-fuzz
readonly x86_32_build_dir=build-x86-32
readonly packages=(cmake make g++ g++-multilib clang libclang-rt-14-dev octave octave-dev
                   libgtest-dev googletest liblapack-dev libbenchmark-dev python3)

install_missing_packages() {
    local missing=() package
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

build() {  # build DIR [CMAKE_OPTION ...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

run_demo() {
    # Paths travel in the environment, so no folder name becomes Octave code.
    TRIPACK_MODULE_DIR="$PWD/$build_dir/mex" TRIPACK_DEMO="$PWD/examples/demo.m" \
        octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath(getenv('TRIPACK_MODULE_DIR')); run(getenv('TRIPACK_DEMO'))"
}

# Every test: the default build (with the largest-order test unless
# TRIPACK_SKIP_LARGEST=1), the portable kernels that processors without SSE2
# run, the fuzzer (clang), and the unit tests built for 32-bit x86.
run_tests() {
    local jobs=(--output-on-failure --parallel "$(nproc)")
    local skip_largest=()
    [ "${TRIPACK_SKIP_LARGEST:-0}" = 1 ] && skip_largest=(--label-exclude largest)

    build "$build_dir"
    ctest --test-dir "$build_dir" "${jobs[@]}" "${skip_largest[@]}"

    build "$portable_build_dir" -DTRIPACK_PORTABLE_KERNELS=ON -DTRIPACK_SANITIZED_TESTS=OFF \
        -DTRIPACK_BUILD_BENCHMARKS=OFF
    ctest --test-dir "$portable_build_dir" "${jobs[@]}" --label-exclude 'package|largest'

    CXX=clang++ build "$fuzz_build_dir" -DTRIPACK_FUZZ=ON -DTRIPACK_BUILD_TESTS=OFF \
        -DTRIPACK_BUILD_BENCHMARKS=OFF -DTRIPACK_WITH_OCTAVE=OFF
    ctest --test-dir "$fuzz_build_dir" "${jobs[@]}"

    build "$x86_32_build_dir" -DCMAKE_CXX_FLAGS=-m32 -DTRIPACK_WITH_OCTAVE=OFF \
        -DTRIPACK_BUILD_BENCHMARKS=OFF -DTRIPACK_SANITIZED_TESTS=OFF \
        -DTRIPACK_GTEST_FROM_SOURCE=ON -DTRIPACK_LAPACK_TESTS=OFF
    ctest --test-dir "$x86_32_build_dir" "${jobs[@]}" --label-exclude largest
}

# Kernels against memcpy in one run (medians of 5), then whole calls in Octave.
run_benchmarks() {
    local report="$build_dir/kernel_bench.json"
    "$build_dir/bench/kernel_bench" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
        --benchmark_report_aggregates_only=true --benchmark_out="$report" \
        --benchmark_out_format=json >/dev/null
    python3 bench/ratio_table.py "$report"
    echo
    TRIPACK_MODULE_DIR="$PWD/$build_dir/mex" TRIPACK_BENCH_DIR="$PWD/$build_dir/bench" \
        TRIPACK_BENCH="$PWD/bench/whole_call_bench.m" \
        octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath(getenv('TRIPACK_MODULE_DIR')); addpath(getenv('TRIPACK_BENCH_DIR')); source(getenv('TRIPACK_BENCH'))"
}

case "${1:-}" in
    demo) install_missing_packages; build "$build_dir"; run_demo ;;
    test) install_missing_packages; run_tests ;;
    bench) install_missing_packages; build "$build_dir"; run_benchmarks ;;
    *) echo "usage: $0 demo|test|bench" >&2; exit 2 ;;
esac
