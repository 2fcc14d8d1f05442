#!/usr/bin/env bash
# Tries the Debian package on a fresh Debian 12 system, as a new user would
# install it: makes a minimal Debian 12 in a temporary folder with
# debootstrap, installs the package there with apt-get (which fetches what it
# depends on from Debian's mirror), and starts the installed program once, on
# a virtual X screen of this machine. Says what happened at each step and
# removes the folder again. Not part of the tests.
#
#   scripts/try-package.sh [package]
#
# The package defaults to the one scripts/package.sh made. Needs root
# (debootstrap and chroot) and Debian's mirror: VORLENT_DEBIAN_MIRROR, or
# http://deb.debian.org/debian.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
package=${1:-$(ls "$top"/build-package/vorlent_*.deb 2>/dev/null | head -n 1)}
mirror=${VORLENT_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ -z "$package" ] || [ ! -f "$package" ]; then
    echo "No package: make one with scripts/package.sh, or name it." >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "debootstrap and chroot need root: run this as root." >&2
    exit 2
fi
"$top/scripts/install-deps.sh" try

system=$(mktemp -d /var/tmp/vorlent-try.XXXXXX)
xvfb_pid=""
clean_up() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    mountpoint -q "$system/proc" && umount "$system/proc"
    rm -rf "$system" "$system.debootstrap.log"
}
trap clean_up EXIT
inside() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== A minimal Debian 12 in $system"
started=$SECONDS
debootstrap --variant=minbase bookworm "$system" "$mirror" >"$system.debootstrap.log" 2>&1 ||
    { tail -n 20 "$system.debootstrap.log" >&2; exit 1; }
mount -t proc proc "$system/proc"
echo "   made in $((SECONDS - started)) s, $(du -shx "$system" | cut -f1)"

echo "== apt-get install ./$(basename "$package")"
cp "$package" "$system/tmp/"
started=$SECONDS
inside apt-get update -qq
# What apt-get says, but for the long lists of packages.
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Use-Pty=0 \
    "./tmp/$(basename "$package")" 2>&1 |
    grep -E '^([0-9]+ upgraded|Setting up vorlent|E:)' | sed 's/^/   /' || true
echo "   installed in $((SECONDS - started)) s, the system now $(du -shx "$system" | cut -f1)"
inside dpkg-query -W -f='   ${Package} ${Version}: ${Status}\n' vorlent
for file in /usr/bin/vorlent /usr/share/applications/org.vorlent.Vorlent.desktop \
    /usr/share/metainfo/org.vorlent.Vorlent.metainfo.xml /usr/share/man/man1/vorlent.1.gz; do
    [ -e "$system$file" ] || { echo "   missing: $file" >&2; exit 1; }
done

echo "== The installed program on a virtual X screen"
# The X server runs here; its socket is abstract, so the program in the
# folder reaches it without any mount.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" number
exec {display_fd}>&-
inside mkdir -p -m 700 /tmp/runtime
inside env DISPLAY=":$number" XDG_RUNTIME_DIR=/tmp/runtime /usr/bin/vorlent \
    >"$system/tmp/vorlent.log" 2>&1 &
program_pid=$!
splash=""
for _ in $(seq 100); do
    splash=$(DISPLAY=":$number" xdotool search --name '^Starting  Vorlent' 2>/dev/null || true)
    [ -n "$splash" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -n "$splash" ]; then
    echo "   Vorlent shows its start window"
    DISPLAY=":$number" xdotool windowclose "$splash" 2>/dev/null || true
fi
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
if [ -s "$system/tmp/vorlent.log" ]; then
    echo "   it said:"
    sed 's/^/     /' "$system/tmp/vorlent.log"
fi
[ -n "$splash" ] || { echo "   Vorlent did not show its start window" >&2; exit 1; }
echo "== The package installs and runs on a fresh Debian 12."
