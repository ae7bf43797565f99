# What the bench-vs-* tools share; sourced by them after they set ROOT (the
# checkout), never run on its own.

# bench_build TOOL BUILD_DIR TARGET: builds TARGET in BUILD_DIR, configuring
# a Release build without the tests there when the folder has none, and
# warns (as TOOL) when the folder holds a build of another type.
bench_build() {
    if [ ! -f "$2/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    fi
    if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$2/CMakeCache.txt"; then
        echo "$1: warning: $2 is not a Release build" >&2
    fi
    cmake --build "$2" --target "$3" -- --quiet
}

# love_check TOOL SCENE_DIR: ends the tool when LÖVE or its scene is missing.
love_check() {
    if ! command -v love >/dev/null 2>&1; then
        echo "$1: love is not installed (Debian package love); this tool installs nothing" >&2
        exit 1
    fi
    if [ ! -f "$2/main.lua" ]; then
        echo "$1: no LÖVE scene at $2" >&2
        exit 1
    fi
}

# love_runtime_folder WORK: LÖVE wants a runtime folder even without a
# window; without a usable one, WORK/runtime becomes it.
love_runtime_folder() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR:-}" ]; then
        mkdir -m 700 "$1/runtime"
        XDG_RUNTIME_DIR="$1/runtime"
        export XDG_RUNTIME_DIR
    fi
}

# value_of LINE KEY: the value of KEY in a RESULT line of key=value pairs
# (empty when missing).
value_of() {
    printf '%s\n' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}
