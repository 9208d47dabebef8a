#!/usr/bin/env bash
# One entry point for people and CI:
#   ./build.sh run    install what is missing, build, start Korvelin
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh build  install what is missing and build
#   ./build.sh package  install what is missing, build, and make the Debian
#                     package build/korvelin_VERSION_ARCH.deb, checked by lintian
set -euo pipefail
cd "$(dirname "$0")"
cmd=${1:-run}
shift || true

# The program needs a display; say so before minutes of installing and building.
if [[ "$cmd" == run && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "korvelin: no display found. Run it from a desktop session, or under a virtual" >&2
  echo "display: xvfb-run -a ./build.sh run" >&2
  exit 1
fi

# The test command also installs what the tests alone need.
if [[ "$cmd" == test || "$cmd" == package ]]; then
  KORVELIN_SETUP_EXTRA="${KORVELIN_SETUP_EXTRA:-} $cmd" ./scripts/setup
else
  ./scripts/setup
fi

jobs=$(nproc 2>/dev/null || echo 2)
configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

case "$cmd" in
  build)
    configure build
    cmake --build build -j "$jobs"
    ;;
  package)
    # Only what the package holds; the tests are built by "test".
    configure build
    cmake --build build -j "$jobs" --target korvelin korvelin-cli korvelin_package_files
    rm -f build/korvelin_*.deb
    (cd build && cpack -G DEB)
    deb=$(ls build/korvelin_*.deb)
    # Errors fail the command; warnings are shown. Lintian asks not to run as
    # root, which is how CI and containers run.
    as_root=()
    ((EUID == 0)) && as_root=(--allow-root)
    lintian "${as_root[@]}" --fail-on error "$deb"
    echo "korvelin: built $deb; install it with: sudo apt install ./$deb"
    ;;
  run)
    # Only the program and what it links; the tests are built by "test".
    # Ninja shows its progress ("[12/80] Building …") on the way.
    echo "korvelin: building the program (the first build takes a few minutes)"
    configure build
    cmake --build build -j "$jobs" --target korvelin
    exec ./build/korvelin "$@"
    ;;
  test)
    # The layers reach only downward; fail before building if one reaches up.
    ./scripts/check-layers
    werror=OFF
    [[ -n "${CI:-}" ]] && werror=ON
    configure build -DKORVELIN_WERROR=$werror
    cmake --build build -j "$jobs"
    # Every function of the product within the size bound of .clang-tidy.
    ./scripts/check-tidy build
    export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
    (cd build && ctest --output-on-failure -j "$jobs" "$@")
    # The core again under AddressSanitizer and UBSan: no GUI, so it stays quick.
    configure build-asan -DKORVELIN_GUI=OFF -DKORVELIN_SANITIZE=ON -DKORVELIN_WERROR=$werror
    cmake --build build-asan -j "$jobs"
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       ctest --output-on-failure -j "$jobs" "$@")
    # A short fuzzing run of every libFuzzer target (clang, ASan+UBSan).
    ./scripts/fuzz-smoke "${KORVELIN_FUZZ_SECONDS:-60}"
    ;;
  *)
    echo "usage: ./build.sh run|test|build|package" >&2
    exit 2
    ;;
esac
