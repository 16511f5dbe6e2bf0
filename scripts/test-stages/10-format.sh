# Fails when clang-format (.clang-format) would change any of our sources. Sourced by
# scripts/test.sh with ROOT and test-lib.sh.
set -euo pipefail
cd "${ROOT}"
format_tool="$(command -v clang-format-14 || command -v clang-format)"
mapfile -t sources < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'cli/*.cpp' 'cli/*.h' 'tests/*.cpp' \
    'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
"${format_tool}" --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} files formatted as .clang-format asks"
