#!/usr/bin/env bash
# One entry point for the whole project, from a fresh Debian machine:
#   ./run.sh demo    install what is missing, build the modules, run the demo in Octave
#   ./run.sh test    install what is missing, build, run every test
#   ./run.sh bench   install what is missing, build, run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

# The configurations are CMake's presets (CMakePresets.json); each builds
# into build-<name>, the default one into build.
readonly build_dir=build
# What each command needs from Debian. The fuzzer's runtime,
# libclang-rt-<major>-dev, follows the clang that gets installed.
readonly demo_packages=(cmake make g++ octave octave-dev)
readonly bench_packages=("${demo_packages[@]}" liblapack-dev libbenchmark-dev python3)
readonly test_packages=("${bench_packages[@]}" clang libgtest-dev googletest g++-i686-linux-gnu
                        g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
                        wine wine64 wine32:i386 g++-aarch64-linux-gnu qemu-user clang-format-14)

# Runs a command as root: directly, or through sudo where it needs no
# password.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo -n "$@"
    fi
}

# Whether as_root can work here without asking anyone for anything.
can_act_as_root() {
    [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }
}

# Installs those of the given packages that are missing, and says nothing
# when none is. wine32 is of the i386 architecture, which is added first.
install_missing_packages() {  # install_missing_packages PACKAGE...
    if ! command -v dpkg-query >/dev/null; then
        echo "run.sh: found no dpkg-query; on a system other than Debian, install the" \
             "equivalents of: $*" >&2
        exit 1
    fi
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local add_i386=0
    for package in "${missing[@]}"; do
        [[ $package == *:i386 ]] && add_i386=1
    done
    { dpkg --print-architecture; dpkg --print-foreign-architectures; } | grep -qx i386 && add_i386=0
    if ! can_act_as_root; then
        echo "run.sh: these packages are missing: ${missing[*]}" >&2
        echo "Install them as root, or run ./run.sh as root or with password-less sudo" \
             "(it installs them itself):" >&2
        [ "$add_i386" = 1 ] && echo "    dpkg --add-architecture i386" >&2
        echo "    apt-get update && apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    [ "$add_i386" = 1 ] && as_root dpkg --add-architecture i386
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# The test run's packages, then the sanitizer and fuzzer runtime of the
# installed clang's major version.
install_test_packages() {
    install_missing_packages "${test_packages[@]}"
    local major
    major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    if [ -z "$major" ]; then
        echo "run.sh: could not read the major version of clang from 'clang --version'" >&2
        exit 1
    fi
    install_missing_packages "libclang-rt-$major-dev"
}

build() {  # build PRESET [CMAKE_OPTION ...]
    local preset=$1
    shift
    cmake --preset "$preset" "$@"
    cmake --build --preset "$preset" --parallel "$(nproc)"
}

run_demo() {
    # Paths travel in the environment, so no folder name becomes Octave code.
    TRIPACK_MODULE_DIR="$PWD/$build_dir/oct" TRIPACK_DEMO="$PWD/examples/demo.m" \
        octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath(getenv('TRIPACK_MODULE_DIR')); run(getenv('TRIPACK_DEMO'))"
}

# The ctest run of one configuration: it goes on past failing tests, so that
# every configuration runs, and leaves its results for the summary.
results=()
run_ctest() {  # run_ctest PRESET [CTEST_OPTION ...]
    local preset=$1
    shift
    local report="$PWD/test-results/$preset.xml"
    mkdir -p test-results
    rm -f "$report"
    ctest --preset "$preset" --parallel "$(nproc)" --output-junit "$report" "$@" || true
    results+=("$preset=$report")
}

# Every test: the default configuration (with the largest-order test unless
# TRIPACK_SKIP_LARGEST=1), the portable kernels that processors without SSE2
# run, the fuzzer (clang), and the unit tests built for 32-bit x86, for
# Windows on x86-64 and on 32-bit x86 (run under Wine) and for ARM64 (run
# under QEMU); then one summary over all of them.
run_tests() {
    local largest=()
    [ "${TRIPACK_SKIP_LARGEST:-0}" = 1 ] && largest=(-DTRIPACK_LARGEST_TEST=OFF)
    local preset
    build default "${largest[@]}"
    run_ctest default
    for preset in portable fuzz x86-32 windows-x86-64 windows-i686 arm64; do
        build "$preset"
        run_ctest "$preset"
    done
    echo
    [ ${#largest[@]} -eq 0 ] || echo "Left out with TRIPACK_SKIP_LARGEST=1: the largest-order test."
    python3 tests/tools/summarize_results.py "${results[@]}"
}

# One Google Benchmark program in one run (medians of 5), into its JSON
# report.
run_google_benchmark() {  # run_google_benchmark PROGRAM
    "$build_dir/bench/$1" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
        --benchmark_report_aggregates_only=true --benchmark_out="$build_dir/$1.json" \
        --benchmark_out_format=json
}

# Kernels and page kernels, then whole calls in Octave; their tables go to
# docs/performance.md.
run_benchmarks() {
    run_google_benchmark kernel_bench
    run_google_benchmark pages_bench
    TRIPACK_MODULE_DIR="$PWD/$build_dir/oct" TRIPACK_MEX_DIR="$PWD/$build_dir/mex" \
        TRIPACK_BENCH_DIR="$PWD/$build_dir/bench" TRIPACK_BENCH="$PWD/bench/whole_call_bench.m" \
        TRIPACK_BENCH_JSON="$PWD/$build_dir/whole_call_bench.json" \
        octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath(getenv('TRIPACK_MODULE_DIR')); addpath(getenv('TRIPACK_BENCH_DIR')); addpath('$PWD/bench'); source(getenv('TRIPACK_BENCH'))"
    python3 bench/tables.py --kernels "$build_dir/kernel_bench.json" --pages "$build_dir/pages_bench.json" \
        --calls "$build_dir/whole_call_bench.json" --command "./run.sh bench" > docs/performance-tables.md
    echo "Tables written to docs/performance-tables.md"
}

case "${1:-}" in
    demo)
        install_missing_packages "${demo_packages[@]}"
        build demo
        run_demo ;;
    test)
        install_test_packages
        run_tests ;;
    bench)
        install_missing_packages "${bench_packages[@]}"
        build bench
        run_benchmarks ;;
    *) echo "usage: $0 demo|test|bench" >&2; exit 2 ;;
esac
