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
    cmake ninja-build g++ pkg-config ccache mold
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
    libxcb-keysyms1-dev
    ffmpeg xvfb xauth x11-utils xdotool zbar-tools dbus playerctl fonts-dejavu-core fonts-wqy-microhei
    fonts-noto-color-emoji
    supysonic python3-waitress curl tinyproxy
    libgupnp-1.6-dev libgupnp-av-1.0-dev
    gmediarender gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

# Phase lines: "==> <phase>" at the start, "==> <phase> took N s, CPU M s[; details]" at the
# end (CPU: user and system time of everything the phase ran). .ci/run repeats the end lines.
phase_start=0
phase_cpu=0
cpu_now=0
read_cpu() { # cpu_now = user + system seconds of the finished child processes so far
    local file
    file=$(mktemp)
    times >"$file" # here, not in $(...): a subshell's children are not ours
    cpu_now=$(tail -n 1 "$file" | awk '{ n = 0; for (i = 1; i <= NF; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] } printf "%d", n }')
    rm -f "$file"
}
phase() {
    phase_start=$(date +%s)
    read_cpu
    phase_cpu=$cpu_now
    echo "==> $1"
}
phase_end() { # name [details]
    read_cpu
    echo "==> $1 took $(($(date +%s) - phase_start)) s, CPU $((cpu_now - phase_cpu)) s${2:+; $2}"
}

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

# Parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL when set (a shared machine), else every core.
jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"; }

configure_and_build() { # dir, sanitize(ON|OFF), tests(ON|OFF)
    local dir=$1 sanitize=$2 tests=$3 started
    export CCACHE_BASEDIR="$here" CCACHE_SLOPPINESS=pch_defines,time_macros
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tonvale-ccache}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G} # a test and a run tree together pass 5 GB
    phase "configure"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTONVALE_SANITIZE="$sanitize" \
        -DTONVALE_TESTS="$tests"
    phase_end "configure"
    phase "build"
    started=$(date +%s)
    cmake --build "$dir" -j "$(jobs)"
    # The slowest steps of a long build (TONVALE_BUILD_REPORT=1 always), then the summary.
    if [[ ${TONVALE_BUILD_REPORT:-} == 1 ]] || (($(date +%s) - started > 120)); then
        tools/build_report.py "$dir" --since "$started" --top 10 || true
    fi
    phase_end "build" "$(tools/build_report.py "$dir" --since "$started" --summary || true)"
}

cmd=${1:-}
shift || true
case "$cmd" in
run)
    install_packages
    configure_and_build build/run OFF OFF
    exec build/run/bin/Tonvale "$@"
    ;;
test)
    install_packages
    configure_and_build build/test ON ON
    phase "test"
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Without arguments every program runs in a few processes (label "shard"); with ctest
    # arguments (-R Subsonic, say) the chosen cases run one per process (label "case").
    label=shard
    (($#)) && label=case
    status=0
    ctest --test-dir build/test --output-on-failure -j "$(jobs)" --timeout 300 -L "^$label\$" "$@" \
        || status=$?
    phase_end "test"
    if ((status)); then
        # What failed and why, last, where a reader of a long log's tail sees it.
        echo "==> failures"
        tools/failure_digest.py build/test || true
    fi
    exit $status
    ;;
*)
    echo "usage: $0 run | test [ctest arguments]" >&2
    exit 2
    ;;
esac
