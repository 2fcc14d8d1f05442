#!/usr/bin/env bash
# Builds Qt 6.4.2 (qtbase: Core, Gui, Widgets, Test and the Windows platform
# plugin) for 64-bit Windows once, from Debian's own source package, with the
# mingw-w64 compiler and Debian's Qt 6.4.2 as the host tools. The result is a
# cache outside the checkout that later runs reuse:
#
#   scripts/build-qt-windows.sh          prints the prefix, building it if missing
#   scripts/build-qt-windows.sh --cached ends with 0 when it is built, 1 when not
#
# VORLENT_QT_WIN_PREFIX overrides the prefix. The first build takes about half
# an hour on two idle cores.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
version=6.4.2
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vorlent
prefix=${VORLENT_QT_WIN_PREFIX:-$cache/qt6-win64-$version}

if [ "${1:-}" = --cached ]; then
    [ -f "$prefix/.complete" ]
    exit
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

"$top/scripts/install-deps.sh" windows >&2

# The build folder stays in the cache until the build is installed, so that a
# build cut short goes on where it stopped.
work=$cache/build-qt6-win64-$version
mkdir -p "$work"
# apt's download user must be able to write the lists there.
chmod 755 "$cache" "$work"

# The source package comes from the machine's own Debian mirror, through a
# source list of our own, so the system's lists stay as they are.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null \
    | grep -v -- '-security' | head -n 1)
mirror=${mirror:-$(grep -rhoE 'https?://[^ ]+/debian/?' /etc/apt/sources.list /etc/apt/sources.list.d 2>/dev/null \
    | grep -v -- '-security' | head -n 1)}
[ -n "$mirror" ] || { echo "build-qt-windows: no Debian mirror in the apt sources" >&2; exit 1; }
if [ ! -f "$work/configured" ]; then
    mkdir -p "$work/lists/partial"
    echo "deb-src ${mirror%/}/ bookworm main" >"$work/sources.list"
    apt_src=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=- -o Dir::State::Lists="$work/lists")
    apt-get "${apt_src[@]}" -qq update >&2
    (cd "$work" && apt-get "${apt_src[@]}" -qq source --download-only qt6-base >&2)
    tar -xf "$work"/qt6-base_"$version"*.orig.tar.* -C "$work"
    src=$(find "$work" -maxdepth 1 -type d -name "qtbase-everywhere-src-$version*" | head -n 1)
    [ -n "$src" ] || { echo "build-qt-windows: the source package holds no qtbase-everywhere-src-$version" >&2; exit 1; }

    # Debian's source lacks the bundled wintab and sqlite: no tablet events, no SQL.
    # The program needs neither network, D-Bus nor OpenGL on Windows. Direct2D
    # stays on: without it the windows platform plugin still asks QtGui for the
    # DirectWrite font database, and fails to link.
    rm -rf "$prefix"
    # The build may go on from another checkout: it keeps its own toolchain file.
    cp "$top/cmake/mingw-w64-x86_64.cmake" "$work/toolchain.cmake"
    rm -rf "$work/build"
    mkdir -p "$work/build"
    (cd "$work/build" && "$src/configure" -prefix "$prefix" -release -shared \
        -qt-host-path /usr -nomake examples -nomake tests \
        -no-opengl -no-dbus -no-icu -no-pkg-config -no-freetype -no-libjpeg \
        -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-doubleconversion \
        -no-feature-network -no-feature-sql -no-feature-printsupport \
        -no-feature-concurrent -no-feature-xml -no-feature-vulkan -no-feature-tabletevent \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >&2
    touch "$work/configured"
fi
cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
