#!/usr/bin/env bash
# The house rules a machine can check: each platform library is included only
# in the folder that owns it, the engine knows no game and no target, and the
# sources are formatted as .clang-format says.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=0

# owner folder (a prefix of the path) and the headers only it may include
owned() {
    local owner=$1 pattern=$2
    local hits
    hits=$(git grep -n -E "#include <($pattern)" -- 'src/*.cpp' 'src/*.h' 'bench/*.cpp' 'fuzz/*.cpp' |
        grep -v -E "^($owner)" || true)
    if [ -n "$hits" ]; then
        echo "check-house: included outside ${owner}:"
        echo "$hits" | sed 's/^/    /'
        failed=1
    fi
}
owned 'src/targets/' 'SDL|SDL2/|curl/|emscripten'
owned 'src/engine/physics/|bench/' 'box2d/'
owned 'src/engine/storage/|src/server/sqlite/|fuzz/' 'sqlite3'
owned 'src/server/' 'httplib|libpq|openssl/'

hits=$(git grep -n -E '#include "' -- 'src/engine/*' | grep -v -E '#include "engine/' || true)
if [ -n "$hits" ]; then
    echo "check-house: the engine includes something beside the engine:"
    echo "$hits" | sed 's/^/    /'
    failed=1
fi
hits=$(git grep -n -E '#include "(game|screens|tools|app)/' -- 'src/targets/*' 'src/sdk/*' 'src/world/*' || true)
if [ -n "$hits" ]; then
    echo "check-house: a target, the sdk or the world includes game code:"
    echo "$hits" | sed 's/^/    /'
    failed=1
fi

# The server is a program of its own: the game never includes it, and it
# reaches the game only through the world's contract and the engine's JSON
# depth check, never its code that plays.
hits=$(git grep -n -E '#include "server/' -- 'src/*' | grep -v -E '^src/server/' || true)
if [ -n "$hits" ]; then
    echo "check-house: the game includes the server:"
    echo "$hits" | sed 's/^/    /'
    failed=1
fi
hits=$(git grep -n -E '#include "(game|screens|tools|app|targets|sdk)/' -- 'src/server/*' || true)
if [ -n "$hits" ]; then
    echo "check-house: the server includes the game's code:"
    echo "$hits" | sed 's/^/    /'
    failed=1
fi

if [ -f .clang-format ] && command -v clang-format >/dev/null 2>&1; then
    unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
    done)
    if [ -n "$unformatted" ]; then
        echo "check-house: not formatted as .clang-format says (clang-format -i FILE):"
        echo "$unformatted" | sed 's/^/    /'
        failed=1
    fi
fi
exit $failed
