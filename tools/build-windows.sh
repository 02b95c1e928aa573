#!/bin/sh
# Cross-builds the game for Windows (64-bit) with MinGW-w64, installing the Debian packages it needs
# when one is missing, and packs it for players:
#   tools/build-windows.sh [DIR]     (default DIR: build-windows beside this script's folder; JOBS jobs,
#                                    default one per core)
# DIR then holds quendrax.exe and quendrax-sim.exe (the headless driver), each linked whole (no DLL
# beyond Windows's own), and quendrax-windows.zip: the game, the README, the licence and the manual
# page as text, with Windows line ends.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-windows}

"$source_dir/tools/deps.sh" windows
generator=""
command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
# shellcheck disable=SC2086 # the generator option is words
cmake -S "$source_dir" -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" >/dev/null
jobs=${JOBS:-$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
cmake --build "$build_dir" --parallel "$jobs" --target quendrax quendrax-sim

# Each program may load Windows's own libraries and nothing else.
for program in quendrax.exe quendrax-sim.exe; do
    x86_64-w64-mingw32-objdump -p "$build_dir/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
        while read -r dll; do
            case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
                kernel32.dll | msvcrt.dll | winmm.dll | user32.dll | advapi32.dll) ;;
                *) echo "tools/build-windows.sh: $program needs $dll, which Windows does not have" >&2; exit 1 ;;
            esac
        done
done

package="$build_dir/package"
rm -rf "$package"
mkdir -p "$package/quendrax"
# strip writes the time into a Windows program's header unless given one: none, as the link leaves it.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$package/quendrax/quendrax.exe" "$build_dir/quendrax.exe"
# Text files with CR LF line ends, as Notepad and every Windows editor read them.
crlf() { sed 's/$/\r/' "$1" > "$2"; }
crlf "$source_dir/README.md" "$package/quendrax/README.txt"
crlf "$source_dir/LICENSE" "$package/quendrax/LICENSE.txt"
MANWIDTH=80 LC_ALL=C.UTF-8 groff -man -Tutf8 -P -cbou "$source_dir/doc/quendrax.6" > "$package/manual.txt"
crlf "$package/manual.txt" "$package/quendrax/MANUAL.txt"
rm "$package/manual.txt"
zip="$build_dir/quendrax-windows.zip"
rm -f "$zip"
# Fixed times and order: the same sources give the same zip.
find "$package/quendrax" -exec touch -d "2000-01-01 00:00:00 UTC" {} +
(cd "$package" && zip -q -X -r "$zip" quendrax)
echo "Built $build_dir/quendrax.exe and $build_dir/quendrax-sim.exe; the package is $zip."
