#!/usr/bin/env bash
# Tonvale's two commands:
#   ./tonvale.sh run    install what is missing, build, start the app
#   ./tonvale.sh test   install what is missing, build (with sanitizers), run every test
# Extra arguments after "test" go to ctest (for example: ./tonvale.sh test -R Logger).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$here"

# The one package list of the whole stack (build, run and tests).
PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qt6-svg-dev qt6-httpserver-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-5compat-dev
    libgl-dev libgl1-mesa-dri
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel qml6-module-qt-labs-platform
    qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    qcoro-qt6-dev libmpv-dev libsqlite3-dev libicu-dev libssl-dev
    qtkeychain-qt6-dev libsecret-1-0
    libtag1-dev libqrencode-dev libzxing-dev nlohmann-json3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    ffmpeg xvfb xauth dbus fonts-dejavu-core fonts-wqy-microhei
    supysonic python3-waitress curl
)

phase_start=0
phase() { phase_start=$(date +%s); echo "==> $1"; }
phase_end() { echo "==> $1 took $(($(date +%s) - phase_start)) s"; }

install_packages() {
    phase "install"
    local missing=()
    local pkg status
    for pkg in "${PACKAGES[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
    done
    if ((${#missing[@]})); then
        echo "installing: ${missing[*]}"
        local sudo=()
        [[ $(id -u) -eq 0 ]] || sudo=(sudo)
        "${sudo[@]}" apt-get update
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            -o DPkg::Lock::Timeout=300 "${missing[@]}"
    fi
    phase_end "install"
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_and_build() { # dir, sanitize(ON|OFF)
    local dir=$1 sanitize=$2
    export CCACHE_BASEDIR="$here" CCACHE_SLOPPINESS=pch_defines,time_macros
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tonvale-ccache}
    phase "configure"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTONVALE_SANITIZE="$sanitize"
    phase_end "configure"
    phase "build"
    cmake --build "$dir" -j "$(jobs)"
    phase_end "build"
}

cmd=${1:-}
shift || true
case "$cmd" in
run)
    install_packages
    configure_and_build build/run OFF
    exec build/run/bin/Tonvale "$@"
    ;;
test)
    install_packages
    configure_and_build build/test ON
    phase "test"
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    status=0
    ctest --test-dir build/test --output-on-failure -j "$(jobs)" --timeout 300 "$@" || status=$?
    phase_end "test"
    exit $status
    ;;
*)
    echo "usage: $0 run | test [ctest arguments]" >&2
    exit 2
    ;;
esac
