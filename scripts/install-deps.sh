#!/usr/bin/env bash
# Installs the Debian packages that Vorlent needs and that are missing.
#   install-deps.sh build    what building and running the program needs
#   install-deps.sh package  that, plus what making the Debian package needs
#   install-deps.sh test     that of package, plus the servers and tools of the
#                            tests and the package's checkers
#   install-deps.sh fuzz     that of build, plus clang and libFuzzer
#   install-deps.sh try      what scripts/try-package.sh needs, alone
#   install-deps.sh kde      that of test, plus KDE's shortcut portal (scripts/try-kde-portal.sh)
#   install-deps.sh sway     that of test, plus sway and its clients (scripts/try-sway.sh)
#   install-deps.sh windows  that of test, plus the Windows cross-compiler, Wine and NSIS
set -euo pipefail

build_packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libpulse-dev libsndfile1-dev libdbus-1-dev
    libxcb1-dev libxcb-xinput-dev libxkbcommon-x11-dev libxcb-keysyms1-dev libxcb-xtest0-dev
    fonts-comic-neue fonts-dejavu-core fonts-liberation2
)
# The manual page's source is scdoc; CPack's Debian generator reads the
# program's libraries with dpkg-shlibdeps (dpkg-dev) and file.
package_packages=(scdoc dpkg-dev file)
# dbus-x11 is not used: every Debian desktop has it, and with it libdbus starts
# a session bus for any program that finds none, so the tests run with it.
test_packages=(
    xvfb xkb-data x11-xkb-utils xdotool x11-utils openbox xcompmgr
    pulseaudio pulseaudio-utils sox
    dbus-daemon dbus-bin dbus-x11 xdg-desktop-portal
    lintian appstream desktop-file-utils
)
fuzz_packages=(clang libclang-rt-14-dev)
try_packages=(debootstrap xvfb xdotool)
kde_packages=(xdg-desktop-portal-kde libkf5globalaccel-bin)
sway_packages=(sway xwayland wtype foot xterm)
# Qt for Windows is built from Debian's source package (scripts/build-qt-windows.sh)
# with Debian's Qt as its host tools; Wine runs the tests, NSIS makes the installer.
windows_packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build perl xz-utils wine wine64 nsis)

wanted=("${build_packages[@]}")
case "${1:-build}" in
    try) wanted=("${try_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
    test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
    fuzz) wanted+=("${fuzz_packages[@]}") ;;
    kde) wanted+=("${package_packages[@]}" "${test_packages[@]}" "${kde_packages[@]}") ;;
    sway) wanted+=("${package_packages[@]}" "${test_packages[@]}" "${sway_packages[@]}") ;;
    windows) wanted+=("${package_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
