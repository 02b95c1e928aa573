#!/bin/sh
# Cross-builds the game for Windows (64-bit) with MinGW-w64, installing the Debian packages it needs
# when one is missing, and packs it for players:
#   tools/build-windows.sh [DIR]     (default DIR: build-windows beside this script's folder; JOBS jobs,
#                                    default one per core)
# DIR then holds quendrax.exe and quendrax-sim.exe (the headless driver), each linked whole (no DLL
# beyond Windows's own), and quendrax-windows.zip: the game, its Windows readme, the licence and the
# manual as text, with Windows line ends, as the build made them (windows/files.cmake).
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
cmake --build "$build_dir" --parallel "$jobs" --target quendrax quendrax-sim quendrax_manual

# Each program may load Windows's own libraries and nothing else.
for program in quendrax.exe quendrax-sim.exe; do
    x86_64-w64-mingw32-objdump -p "$build_dir/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
        while read -r dll; do
            case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
                kernel32.dll | msvcrt.dll | winmm.dll | user32.dll | advapi32.dll | shell32.dll) ;;
                *) echo "tools/build-windows.sh: $program needs $dll, which Windows does not have" >&2; exit 1 ;;
            esac
        done
done

package="$build_dir/package"
rm -rf "$package"
mkdir -p "$package/quendrax"
# strip writes the time into a Windows program's header unless given one: none, as the link leaves it.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$package/quendrax/quendrax.exe" "$build_dir/quendrax.exe"
for text in README.txt LICENSE.txt MANUAL.txt; do
    cp "$build_dir/files/$text" "$package/quendrax/$text"
done
zip="$build_dir/quendrax-windows.zip"
rm -f "$zip"
# Fixed times and order: the same sources give the same zip.
find "$package/quendrax" -exec touch -d "2000-01-01 00:00:00 UTC" {} +
(cd "$package" && zip -q -X -r "$zip" quendrax)
echo "Built $build_dir/quendrax.exe and $build_dir/quendrax-sim.exe; the package is $zip."
