#!/usr/bin/env bash
# Tries Vorlent's desktop shortcuts against KDE's real GlobalShortcuts back end
# (xdg-desktop-portal-kde with kglobalaccel5), headless: a private session
# bus, kglobalaccel5 and the KDE back end on Qt's offscreen platform, the real
# xdg-desktop-portal frontend, and Vorlent under the test command's Xvfb.
# Vorlent binds its five actions; the script checks that KDE lists them and
# presses "next-map" through kglobalaccel's invokeShortcut, which must step
# the map rotation (the settings file tells).
#
# Not part of the tests: it installs about a hundred KDE packages. Prints PASS
# or FAIL as its last line; ends everything it started.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh" kde
"$top/scripts/build.sh"
program=${VORLENT_BUILD_DIR:-$top/build}/bin/vorlent

. "$top/scripts/servers.sh"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    stop_servers
}
trap cleanup EXIT
trap 'exit 130' INT TERM
start_servers
work=$servers_dir/kde
mkdir -p "$work/services" "$work/home"

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus HOME=$work/home

wait_for() {  # wait_for SECONDS COMMAND...
    local end=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
owned() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
fail() { echo "$1"; echo FAIL; exit 1; }

wait_for 5 owned org.freedesktop.DBus || fail "the bus did not start"
QT_QPA_PLATFORM=offscreen kglobalaccel5 >"$work/kglobalaccel.log" 2>&1 &
pids+=($!)
QT_QPA_PLATFORM=offscreen XDG_CURRENT_DESKTOP=KDE \
    /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde >"$work/portal-kde.log" 2>&1 &
pids+=($!)
wait_for 10 owned org.kde.kglobalaccel || fail "kglobalaccel5 did not start"
wait_for 10 owned org.freedesktop.impl.portal.desktop.kde || fail "xdg-desktop-portal-kde did not start"
XDG_CURRENT_DESKTOP=KDE /usr/libexec/xdg-desktop-portal >"$work/frontend.log" 2>&1 &
pids+=($!)
wait_for 10 owned org.freedesktop.portal.Desktop || fail "xdg-desktop-portal did not start"

VORLENT_HOTKEYS=portal "$program" >"$work/vorlent.log" 2>&1 &
vorlent=$!
pids+=($vorlent)
window() { xdotool search --onlyvisible --pid "$vorlent" --name "$1" | head -1; }
wait_for 10 window "please wait" || fail "no splash window"
xdotool mousemove --window "$(window "please wait")" 408 280 click 1
wait_for 10 window "Choose map" || fail "no map chooser"

component=/component/vorlent
names() {
    gdbus call --session --dest org.kde.kglobalaccel --object-path $component \
        --method org.kde.kglobalaccel.Component.shortcutNames
}
bound() { names | grep -q next-map && names | grep -q switch-team; }
wait_for 10 bound || fail "KDE did not bind Vorlent's shortcuts"
echo "KDE bound: $(names)"
gdbus call --session --dest org.kde.kglobalaccel --object-path $component \
    --method org.kde.kglobalaccel.Component.invokeShortcut next-map >/dev/null
stepped() { grep -q '^ccheck=2' "$XDG_CONFIG_HOME/Vorlent/Vorlent.conf"; }
wait_for 5 stepped || fail "invokeShortcut next-map did not step the rotation"
echo "invokeShortcut next-map stepped the rotation"
echo PASS
