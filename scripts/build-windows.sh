#!/usr/bin/env bash
# Cross-builds Vorlent for 64-bit Windows and lays out its program folder:
#
#   scripts/build-windows.sh [cmake options...]
#
# Builds Qt for Windows first when its cache is missing (build-qt-windows.sh,
# about half an hour), then the program into ${VORLENT_WIN_BUILD_DIR:-build-win}
# and the folder that an installer copies into <build>/deploy/: the command
# vorlent.exe (the program people start), vorlent-gui.exe, the cue and text
# files, the pictures, the fonts, the Qt and GCC runtime DLLs and the Qt
# plugins, stripped. Fails when an executable or DLL of the folder imports a
# DLL that is neither in the folder nor part of Windows.
# VORLENT_WIN_TARGETS names the targets to build (default: the program).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}
deploy=$build/deploy

qt=$("$top/scripts/build-qt-windows.sh")
gcc_runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
mingw_lib=/usr/x86_64-w64-mingw32/lib
# The DLLs that Windows itself provides; Wine's copies stand for them.
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Qt's toolchain file loads the compilers' toolchain file that Qt was built
# with, from a checkout that may be gone: this checkout's takes its place.
"$qt/bin/qt-cmake" -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    "${launcher[@]}" "$@" >/dev/null
# shellcheck disable=SC2086 # a list of target names
cmake --build "$build" -j"$(nproc)" --target ${VORLENT_WIN_TARGETS:-vorlent vorlent_gui}

bin=$build/bin
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/styles" "$deploy/pictures" "$deploy/fonts"
cp "$bin/vorlent.exe" "$bin/vorlent-gui.exe" "$deploy/"
while IFS= read -r name; do cp "$bin/$name" "$deploy/"; done <"$build/data-files.txt"
cp "$bin"/pictures/*.png "$deploy/pictures/"
cp "$bin"/fonts/*.ttf "$bin"/fonts/*.otf "$bin"/fonts/*.txt "$deploy/fonts/"
cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$deploy/"
cp "$qt/plugins/platforms/qwindows.dll" "$deploy/platforms/"
if [ -f "$qt/plugins/styles/qwindowsvistastyle.dll" ]; then
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$deploy/styles/"
fi
cp "$gcc_runtime/libstdc++-6.dll" "$gcc_runtime/libgcc_s_seh-1.dll" "$mingw_lib/libwinpthread-1.dll" \
    "$deploy/"
find "$deploy" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# Every DLL that a file of the folder imports is in the folder or part of
# Windows.
missing=0
while IFS= read -r file; do
    while IFS= read -r dll; do
        # API set names (api-ms-win-*, ext-ms-win-*), which Windows' loader
        # resolves itself.
        case "${dll,,}" in api-ms-win-* | ext-ms-win-*) continue ;; esac
        if [ -n "$(find "$deploy" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
            [ -n "$(find "$system_dlls" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            continue
        fi
        echo "build-windows: ${file#"$deploy"/} imports $dll, which is not in the folder" >&2
        missing=1
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$deploy" -name '*.exe' -o -name '*.dll')
[ "$missing" -eq 0 ] || exit 1

echo "$deploy ($(du -sh "$deploy" | cut -f1))"
