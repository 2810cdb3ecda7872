#!/usr/bin/env bash
# One entry point for the two things a new user does:
#   scripts/vorlan.sh start   install what is missing, build, start Vorlan on a sample file
#   scripts/vorlan.sh test    install what is missing, build with sanitizers, run every test
set -euo pipefail

start_dir=$PWD
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

# Lets ccache hit across fresh clones in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$top")}"
export CCACHE_NOHASHDIR=1

now() { date +%s; }
took() { echo "== $1 took $(( $(now) - $2 ))s"; }

step_install() {
    local t=$(now)
    "$top/scripts/install-deps.sh"
    took install "$t"
}

step_build() { # <build dir> <targets, or "all"> <cmake options...>
    local dir=$1 targets=$2; shift 2
    local t=$(now)
    cmake -S "$top" -B "$dir" "${generator[@]}" "$@"
    if [ "$targets" = all ]; then
        cmake --build "$dir" --parallel "$jobs"
    else
        # shellcheck disable=SC2086 # a list of target names
        cmake --build "$dir" --parallel "$jobs" --target $targets
    fi
    took build "$t"
}

step_samples() { # <build dir>: builds the generator; records the sample file when missing or older than it
    local dir=$1
    local tool="$dir/bin/vorlan-sampledata" out="$dir/samples"
    local t=$(now)
    cmake --build "$dir" --parallel "$jobs" --target vorlan-sampledata
    if [ ! -f "$out/plate-sdh.vlcfg" ] || [ ! -f "$out/plate-sdh.vldata" ] \
        || [ "$tool" -nt "$out/plate-sdh.vlcfg" ] || [ "$tool" -nt "$out/plate-sdh.vldata" ]; then
        "$tool" --out "$out"
    fi
    took samples "$t"
}

case "${1:-}" in
    test)
        step_install
        step_build "$top/build/ci" all -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON -DVORLAN_WERROR=ON
        # The benchmarks are built, not run, so that they cannot fall behind the code they measure.
        t=$(now)
        cmake --build "$top/build/ci" --parallel "$jobs" --target benchmarks
        took benchmarks "$t"
        # The test sources that can read differently in the start command's build type
        # (RelWithDebInfo), through the compiler's front end with its flags.
        status=0
        t=$(now)
        python3 "$top/scripts/release-syntax.py" "$top/build/ci" -j "$jobs" || status=$?
        took release-syntax "$t"
        t=$(now)
        ctest --test-dir "$top/build/ci" --output-on-failure --parallel "$jobs" || status=$?
        took tests "$t"
        exit $status
        ;;
    start)
        step_install
        # Only the program and the sample generator: a new user waits for what they start.
        step_build "$top/build/release" "vorlan vorlan-sampledata" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        app="$top/build/release/bin/vorlan"
        # Files named on the command line are found from where the command was given.
        cd "$start_dir"
        if [ $# -gt 1 ]; then
            exec "$app" "${@:2}"
        fi
        # Without a file of the user's, the sample recording.
        step_samples "$top/build/release"
        exec "$app" "$top/build/release/samples/plate-sdh.vldata"
        ;;
    *)
        echo "usage: $0 start|test" >&2
        exit 2
        ;;
esac
