#!/usr/bin/env bash
# Makes the Debian package of Vorlent: installs what is missing, builds the
# program alone (no tests, no benchmarks) into build-package/ (or
# $VORLENT_BUILD_DIR) with the compiler and linker flags of Debian's own
# packages, and packs it with CPack. Prints the command that installs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_BUILD_DIR:-$top/build-package}

"$top/scripts/install-deps.sh" package
# Debian's hardening, all of it: stack protector, fortified functions,
# read-only relocations bound at start. CMake reads no CPPFLAGS, so the
# preprocessor's flags join the compiler's. Asked from the top folder, whose
# path the debug information then leaves out.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=$(cd "$top" && echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)")
ldflags=$(cd "$top" && dpkg-buildflags --get LDFLAGS)
VORLENT_BUILD_DIR=$build "$top/scripts/build.sh" \
    -DVORLENT_BUILD_TESTS=OFF -DVORLENT_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"

# A package of an earlier version left in the folder would be installed too.
rm -f "$build"/vorlent_*.deb
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
package=$(ls "$build"/vorlent_*.deb)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo "
echo "Made $package"
echo "Install it with: ${sudo}apt-get install $package"
