#!/usr/bin/env bash
# Makes Vorlent's Windows installer and portable zip: installs what is
# missing, builds the program for Windows (scripts/build-windows.sh, which
# builds Qt for Windows first when its cache is missing and lays out the
# program folder in build-win/deploy/), then packs that folder as it stands
# into
#
#   build-win/dist/vorlent-<version>-setup.exe        (NSIS, packaging/windows/vorlent.nsi)
#   build-win/dist/vorlent-<version>-windows-x64.zip  (the folder as "Vorlent/")
#
# and prints their paths and sizes. The version is project(VERSION) of
# CMakeLists.txt. VORLENT_WIN_BUILD_DIR overrides build-win/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}
deploy=$build/deploy
dist=$build/dist

"$top/scripts/install-deps.sh" windows
"$top/scripts/build-windows.sh"
[ -f "$deploy/vorlent.exe" ] || { echo "package-windows: no program in $deploy" >&2; exit 1; }

version=$(sed -n 's/^project(Vorlent VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "package-windows: no project(Vorlent VERSION ...) in CMakeLists.txt" >&2; exit 1; }

# The installer's file list: every file and folder of the program folder by
# name, for the installer to put there and the uninstaller to remove, and
# nothing else.
nsis_path() { # a path inside the folder as NSIS writes it, under $INSTDIR
    local path=${1#.}
    echo "\$INSTDIR${path//\//\\}"
}
write_file_list() {
    local dir file
    if (cd "$deploy" && find . -name '*["$]*' | grep -q .); then
        echo "package-windows: a name with \" or \$ in $deploy, which NSIS would read otherwise" >&2
        return 1
    fi
    echo '!macro InstallProgramFiles'
    while IFS= read -r dir; do
        echo "    SetOutPath \"$(nsis_path "$dir")\""
        while IFS= read -r file; do
            echo "    File \"$deploy/${file#./}\""
        done < <(cd "$deploy" && find "$dir" -mindepth 1 -maxdepth 1 -type f | sort)
    done < <(cd "$deploy" && find . -type d | sort)
    echo '!macroend'
    echo '!macro RemoveProgramFiles'
    while IFS= read -r file; do
        echo "    Delete \"$(nsis_path "$file")\""
    done < <(cd "$deploy" && find . -type f | sort)
    # Deepest first, each only once empty.
    while IFS= read -r dir; do
        echo "    RMDir \"$(nsis_path "$dir")\""
    done < <(cd "$deploy" && find . -mindepth 1 -type d | sort -r)
    echo '!macroend'
}

mkdir -p "$dist"
installer=$dist/vorlent-$version-setup.exe
zip=$dist/vorlent-$version-windows-x64.zip
rm -f "$installer" "$zip"

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlent-package-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT
write_file_list >"$work/files.nsh"
size_kb=$(du -sk "$deploy" | cut -f1)
makensis -V2 -DVERSION="$version" -DFILES="$work/files.nsh" -DSIZE_KB="$size_kb" \
    -DOUTFILE="$installer" "$top/packaging/windows/vorlent.nsi"

# The zip unpacks into a folder "Vorlent" that runs where it lies.
cp -r "$deploy" "$work/Vorlent"
(cd "$work" && cmake -E tar cf "$zip" --format=zip Vorlent)

for made in "$installer" "$zip"; do
    echo "$made ($(du -h "$made" | cut -f1))"
done
