#!/usr/bin/env bash
# One entry point for the whole project, from a fresh Debian machine:
#   ./run.sh demo    install what is missing, build, run the demo in Octave
#   ./run.sh test    install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

readonly build_dir=build
readonly portable_build_dir=build-portable
readonly packages=(cmake make g++ octave octave-dev libgtest-dev liblapack-dev)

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

# Every test on the default build, then the modules and unit tests again with
# the portable kernels that processors without SSE2 run.
run_tests() {
    build "$build_dir"
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
    build "$portable_build_dir" -DTRIPACK_PORTABLE_KERNELS=ON -DTRIPACK_SANITIZED_TESTS=OFF
    ctest --test-dir "$portable_build_dir" --output-on-failure --parallel "$(nproc)" \
        --label-exclude package
}

case "${1:-}" in
    demo) install_missing_packages; build "$build_dir"; run_demo ;;
    test) install_missing_packages; run_tests ;;
    *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
