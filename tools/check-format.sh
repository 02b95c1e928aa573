#!/bin/sh
# Checks that every C++ source and header is laid out as the project's .clang-format says.
# Lists the files that differ and fails; `tools/check-format.sh --fix` rewrites them in place.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
    echo "tools/check-format.sh: $format not found (Debian: apt-get install clang-format)" >&2
    exit 1
fi
files=$(find src tools tests bench web -name '*.cpp' -o -name '*.h' 2>/dev/null | LC_ALL=C sort)
if [ "${1:-}" = --fix ]; then
    # shellcheck disable=SC2086 # the file names are words
    "$format" -i $files
    exit 0
fi
bad=""
for f in $files; do
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad="$bad $f"
done
if [ -n "$bad" ]; then
    echo "Not laid out as .clang-format says (tools/check-format.sh --fix rewrites them):" >&2
    for f in $bad; do echo "  $f" >&2; done
    exit 1
fi
echo "All $(echo "$files" | wc -l) C++ files laid out as .clang-format says."
