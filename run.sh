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
    if [[ ${MAKEFLAGS:-} == *--jobserver-auth=* ]]; then
        cmake --build --preset "$preset"  # in the pool of jobs that make was given
    else
        cmake --build --preset "$preset" --parallel "$(nproc)"
    fi
}

run_demo() {
    # Paths travel in the environment, so no folder name becomes Octave code.
    TRIPACK_MODULE_DIR="$PWD/$build_dir/oct" TRIPACK_DEMO="$PWD/examples/demo.m" \
        octave-cli --no-gui --norc --no-history --quiet \
        --eval "addpath(getenv('TRIPACK_MODULE_DIR')); run(getenv('TRIPACK_DEMO'))"
}

# The configurations of the test run, those with the most work first: the
# default one (with the largest-order test unless TRIPACK_SKIP_LARGEST=1),
# the fuzzer (clang, for a fixed time), the unit tests built for ARM64 (run
# under QEMU), for Windows on x86-64 and on 32-bit x86 (run under Wine) and
# for 32-bit x86, and the portable kernels that processors without SSE2 run.
readonly test_presets=(default fuzz arm64 windows-x86-64 windows-i686 x86-32 portable)
readonly results_dir=test-results

# One configuration's lane: it configures, builds and runs its tests, going
# on past failing tests and leaving its results (JUnit) for the summary.
run_lane() {  # run_lane PRESET [CMAKE_OPTION ...]
    local preset=$1
    build "$@"
    ctest --preset "$preset" --parallel "$(nproc)" --label-exclude largest \
        --output-junit "$PWD/$results_dir/$preset.xml" || true
}

# A pool of build jobs that the builds of every lane share: GNU make's
# jobserver, which each build's make joins through MAKEFLAGS. It holds one
# job less than there are processors; each make runs one more of its own.
share_build_jobs() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    exec {build_jobs}<>"$fifo"
    rm "$fifo"
    local slots=$(($(nproc) - 1))
    [ "$slots" -gt 0 ] && printf '%*s' "$slots" '' >&"$build_jobs"
    export MAKEFLAGS="-j$(nproc) --jobserver-auth=$build_jobs,$build_jobs"
}

# Every configuration at once, each in its lane, so that no processor waits
# while one configuration links or runs its longest test; each lane's log is
# printed as it ends, then one summary over all of them. A lane further down
# the list runs one step nicer than the one before, so that the longest
# lanes go first and the shorter ones fill the time they leave free.
run_tests() {
    local largest=()
    [ "${TRIPACK_SKIP_LARGEST:-0}" = 1 ] && largest=(-DTRIPACK_LARGEST_TEST=OFF)
    mkdir -p "$results_dir"
    # The lanes keep every processor busy already: OpenBLAS runs on one
    # thread in each, and the tests check the same.
    export OPENBLAS_NUM_THREADS=1
    share_build_jobs
    local -A lane_preset=()
    local preset options niceness
    niceness=$(nice)
    for preset in "${test_presets[@]}"; do
        rm -f "$results_dir/$preset.xml"
        # The checks of the sources (format, grammar, lists, help files)
        # run once, in the default lane.
        case $preset in
            default) options=("${largest[@]}") ;;
            portable) options=(-DTRIPACK_CHECK_SOURCES=OFF) ;;
            *) options=() ;;
        esac
        (renice -n "$niceness" -p "$BASHPID" > /dev/null && run_lane "$preset" "${options[@]}") \
            > "$results_dir/$preset.log" 2>&1 &
        lane_preset[$!]=$preset
        niceness=$((niceness + 1))
    done
    local started=$SECONDS
    echo "Building and testing ${#test_presets[@]} configurations at once: ${test_presets[*]};" \
         "each one's log follows as it ends."
    local lane status
    while [ ${#lane_preset[@]} -gt 0 ]; do
        status=0
        wait -n -p lane "${!lane_preset[@]}" || status=$?
        preset=${lane_preset[$lane]}
        unset "lane_preset[$lane]"
        echo
        echo "==== $preset: $([ "$status" = 0 ] && echo "built and tested" || echo "stopped, status $status")" \
             "after $((SECONDS - started)) s (log: $results_dir/$preset.log) ===="
        cat "$results_dir/$preset.log"
    done
    local results=()
    for preset in "${test_presets[@]}"; do results+=("$preset=$PWD/$results_dir/$preset.xml"); done
    echo
    if [ ${#largest[@]} -eq 0 ]; then
        # About 13 GB: alone, once every lane has ended.
        echo "==== default: the largest-order test, alone ===="
        rm -f "$results_dir/largest.xml"
        ctest --preset default --parallel "$(nproc)" --label-regex largest \
            --output-junit "$PWD/$results_dir/largest.xml" || true
        results+=("default-largest=$PWD/$results_dir/largest.xml")
        echo
    else
        echo "Left out with TRIPACK_SKIP_LARGEST=1: the largest-order test."
    fi
    python3 tests/tools/summarize_results.py "${results[@]}"
}

# One Google Benchmark program in one run (medians of 5, the repetitions of
# every row interleaved with the others'), into its JSON report.
run_google_benchmark() {  # run_google_benchmark PROGRAM
    "$build_dir/bench/$1" --benchmark_repetitions=5 --benchmark_min_time=0.2 \
        --benchmark_enable_random_interleaving=true \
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
