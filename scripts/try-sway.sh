#!/usr/bin/env bash
# Tries Vorlent on a Wayland desktop without the GlobalShortcuts portal: a
# headless sway with XWayland, its own session bus (on which D-Bus starts the
# machine's xdg-desktop-portal, as on a real desktop) and keys typed on the
# Wayland side with wtype. Checks that
# - Vorlent runs through XWayland and says once that its hotkeys act only
#   while an X11 window is in front;
# - keypad * steps the map rotation with an X11 window (xterm) in front, and
#   does nothing with a native Wayland window (foot) in front;
# - sway's own binding of Ctrl+Alt+N to `vorlent --next-map` steps it with
#   the Wayland window in front.
# The settings file tells where the rotation stands.
#
# Not part of the tests: it installs sway, XWayland, wtype, foot and xterm.
# sway does not run as root, so as root the desktop runs as nobody, with a
# copy of the program. Prints PASS or FAIL as its last line; ends everything
# it started.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

"$top/scripts/install-deps.sh" sway
"$top/scripts/build.sh"
bin=${VORLENT_BUILD_DIR:-$top/build}/bin

work=$(mktemp -d /tmp/vorlent-sway.XXXXXX)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The desktop's user, its folders and the program it may read.
mkdir -p "$work/program" "$work/home" "$work/runtime" "$work/config/sway"
cp -r "$bin/vorlent" "$bin/vorlent-gui" "$bin"/*.wav "$bin"/*.txt "$bin/pictures" "$work/program/"
program=$work/program/vorlent
cat >"$work/config/sway/config" <<CONF
xwayland enable
output HEADLESS-1 resolution 1280x800
bindsym --no-repeat Ctrl+Alt+n exec $program --next-map
CONF
user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown -R nobody:nogroup "$work"/*
    user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$work/runtime"
settings=$work/config/Vorlent/Vorlent.conf

# Runs a program as the desktop's user, in the desktop's environment: as() to
# its end, start() in the background, to be ended with the rest.
environment() {
    desktop=(PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
        XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS="${bus:-}"
        WAYLAND_DISPLAY="${wayland:-}" DISPLAY="${display:-}")
}
as() {
    environment
    "${user[@]}" env -i "${desktop[@]}" "$@"
}
start() {
    environment
    "${user[@]}" env -i "${desktop[@]}" "$@" &
    pids+=($!)
}
wait_for() {  # wait_for SECONDS COMMAND...
    local end=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}
fail() { echo "$1"; echo FAIL; exit 1; }

start dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" >"$work/bus.log" 2>&1
wait_for 5 test -s "$work/bus-address" || fail "the session bus did not start"
bus=$(head -1 "$work/bus-address")

start WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway >"$work/sway.log" 2>&1
sway_socket() { ls "$work"/runtime/sway-ipc.*.sock; }
wait_for 10 sway_socket || fail "sway did not start"
swaymsg() { as SWAYSOCK="$(sway_socket)" swaymsg "$@"; }
wayland=$(basename "$(ls "$work"/runtime/wayland-? | head -1)")
# XWayland's display, as sway gives it to the programs it starts.
swaymsg exec "echo \$DISPLAY >$work/home/display" >/dev/null
wait_for 5 test -s "$work/home/display" || fail "sway did not say its X display"
display=$(cat "$work/home/display")
focused() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        print(node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
has_focus() { [ "$(focused)" = "$1" ]; }
type_keys() { as wtype -s 300 "$@"; }
place() { sed -n 's/^ccheck=//p' "$settings" 2>/dev/null || true; }
moved_from() { [ "$(place)" != "$1" ]; }

start XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway "$program" >"$work/vorlent.log" 2>&1
vorlent=${pids[-1]}
window() { as xdotool search --onlyvisible --pid "$vorlent" --name "$1" | head -1; }
wait_for 10 window "please wait" || fail "no splash window on XWayland"
as xdotool mousemove --window "$(window "please wait")" 408 280 click 1
wait_for 10 window "Choose map" || fail "no map chooser"
as xdotool mousemove --window "$(window "Choose map")" 392 138 click 1
wait_for 10 window "made by Kestrum" || fail "no main window"
notice="hotkeys act only while an X11 window"
wait_for 5 grep -q "$notice" "$work/vorlent.log" || fail "Vorlent did not say where its hotkeys act"
echo "Vorlent said: $(grep "$notice" "$work/vorlent.log")"
start=$(place)

start xterm -title x11-game >/dev/null 2>&1
wait_for 10 has_focus x11-game || fail "xterm did not get the focus"
type_keys -k KP_Multiply
wait_for 5 moved_from "$start" || fail "keypad * did nothing with an X11 window in front"
echo "keypad * with xterm in front: the rotation went from ${start:-its start} to $(place)"

start foot --title wayland-game sleep 600 >/dev/null 2>&1
wait_for 10 has_focus wayland-game || fail "foot did not get the focus"
before=$(place)
type_keys -k KP_Multiply
sleep 1
[ "$(place)" = "$before" ] || fail "keypad * acted with a Wayland window in front"
echo "keypad * with foot in front: nothing, as Vorlent said"
type_keys -M ctrl -M alt -k n -m alt -m ctrl
wait_for 5 moved_from "$before" || fail "sway's binding of vorlent --next-map did nothing"
echo "Ctrl+Alt+N bound by sway to vorlent --next-map, foot in front: the rotation went to $(place)"
echo PASS
