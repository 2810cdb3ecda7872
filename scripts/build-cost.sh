#!/usr/bin/env bash
# What a clean build of the test configuration costs, the figure to watch as the code grows:
# a fresh build folder, no ccache, N cores (default 2, the smallest CI machine).
#
#   scripts/build-cost.sh [-j N] [--cpus LIST] [--keep] [--slowest K] [-- <extra cmake options>]
#
# --cpus pins the build to other processors than the first N (taskset's list form, e.g. 2,3).
#
# Prints the wall time, the CPU seconds (user + system, which other work on the machine
# disturbs far less than the wall time), the lines of C++ and the CPU seconds per 1,000 lines.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

cores=2
cpus=""
keep=0
slowest=10
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        -j) cores=$2; shift 2 ;;
        -j*) cores=${1#-j}; shift ;;
        --cpus) cpus=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --slowest) slowest=$2; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        *) echo "usage: $0 [-j N] [--cpus LIST] [--keep] [--slowest K] [-- <cmake options>]" >&2; exit 2 ;;
    esac
done
case "$cores" in ''|*[!0-9]*|0) echo "build-cost: -j needs a positive number" >&2; exit 2 ;; esac

for tool in cmake ninja; do
    command -v "$tool" >/dev/null 2>&1 || { echo "build-cost: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

# Pin the build to the first N processors this shell may use, so that -jN really means N cores.
pin=()
if [ -n "$cpus" ]; then
    pin=(taskset -c "$cpus")
elif command -v taskset >/dev/null 2>&1; then
    allowed=$(taskset -c -p $$ | sed 's/.*: //')
    cpu_list=""
    n=0
    IFS=, read -ra ranges <<<"$allowed"
    for range in "${ranges[@]}"; do
        lo=${range%-*}; hi=${range#*-}
        for ((c = lo; c <= hi && n < cores; c++, n++)); do cpu_list+=${cpu_list:+,}$c; done
    done
    [ -n "$cpu_list" ] && pin=(taskset -c "$cpu_list")
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlan-build-cost.XXXXXX")
cleanup() { if [ "$keep" -eq 0 ]; then rm -rf "$dir"; else echo "build-cost: build kept in $dir"; fi; }
trap cleanup EXIT

# Each compile and link step's own CPU time, when GNU time is installed: a launcher runs
# the step under it and appends "user system output" to the step log. Unlike the wall
# times in ninja's log, these hardly move with the machine's other work, so the steps
# of two builds can be compared one by one.
step_log="$dir/steps.txt"
launcher=()
if [ -x /usr/bin/time ]; then
    cat >"$dir/timed-step" <<'EOF_STEP'
#!/bin/sh
log=$1; shift
out=; prev=
for arg in "$@"; do [ "$prev" = -o ] && out=$arg; prev=$arg; done
exec /usr/bin/time -a -o "$log" -f "%U %S $out" "$@"
EOF_STEP
    chmod +x "$dir/timed-step"
    launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$dir/timed-step;$step_log"
              "-DCMAKE_C_COMPILER_LAUNCHER=$dir/timed-step;$step_log"
              "-DCMAKE_CXX_LINKER_LAUNCHER=$dir/timed-step;$step_log")
fi

export CCACHE_DISABLE=1
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLAN_SANITIZE=ON -DVORLAN_WERROR=ON \
      -DVORLAN_CCACHE=OFF "${launcher[@]}" "${extra[@]}" >"$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log" >&2; exit 1; }
: >"$step_log" # the configure checks' compilations are not the build's

echo "build-cost: building $top with $cores core(s)${pin:+ (cpus ${pin[2]})}, ccache off ..."
TIMEFORMAT='%R %U %S'
times_file="$dir/times.txt"
{ time "${pin[@]}" ninja -C "$dir" -j "$cores" >"$dir/build.log" 2>&1; } 2>"$times_file" \
    || { tail -n 40 "$dir/build.log" >&2; echo "build-cost: the build failed" >&2; exit 1; }
read -r wall user sys <"$times_file"

# Lines of C++ that the build compiles: every source and header of the project outside build folders.
count_lines() { # <find predicate...>
    find "$top" \( -path "$top/build" -o -path "$top/.git" -o -name '.*' -a ! -name . \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) "$@" -print0 | xargs -0 cat | wc -l
}
lines_tests=$(count_lines -path '*/tests/*')
lines_all=$(count_lines)
lines_code=$((lines_all - lines_tests))
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$dir/build.log" | tail -n 1 | sed 's|.*/||; s|]||')

awk -v wall="$wall" -v user="$user" -v sys="$sys" -v code="$lines_code" -v tests="$lines_tests" \
    -v steps="$steps" -v cores="$cores" 'BEGIN {
    cpu = user + sys; lines = code + tests
    printf "cores            %d\n", cores
    printf "build steps      %d\n", steps
    printf "wall time        %.0f s (%d min %02d s)\n", wall, int(wall / 60), int(wall) % 60
    printf "CPU time         %.0f s (user %.0f s + system %.0f s)\n", cpu, user, sys
    printf "lines of C++     %d (code %d, tests %d)\n", lines, code, tests
    printf "CPU s / 1k lines %.1f\n", cpu / (lines / 1000)
}'

if [ -s "$step_log" ]; then
    # Relative to the build folder, so that the step logs of two builds compare line by line.
    awk -v dir="$dir/" '{ out = $3; sub("^" dir, "", out); printf "%.2f %s\n", $1 + $2, out }' "$step_log" \
        | sort -k2 >"$dir/step-cpu.txt"
    awk '/\.o$/ { c += $1; n++ } !/\.o$/ && !/\.gch$/ { l += $1; m++ } /\.gch$/ { p += $1; q++ }
         END { printf "compiling        %.0f s in %d steps\nprecompiling     %.0f s in %d steps\nlinking          %.0f s in %d steps\n", c, n, p, q, l, m }' \
        "$dir/step-cpu.txt"
fi

if [ "$slowest" -gt 0 ]; then
    if [ -s "$step_log" ]; then
        echo "costliest steps (CPU seconds, output; all in step-cpu.txt of a kept build):"
        sort -rn "$dir/step-cpu.txt" | head -n "$slowest" | awk '{ printf "%8.1f  %s\n", $1, $2 }'
    else
        echo "slowest steps (wall seconds, output):"
        # .ninja_log: start ms, end ms, mtime, output, hash
        awk -F'\t' '!/^#/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" \
            | sort -rn | head -n "$slowest"
    fi
fi
