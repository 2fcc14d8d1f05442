# Sourced by the test and benchmark commands: starts a private session bus, a
# private X server (Xvfb) with a window manager (Openbox) and a private
# PulseAudio server with a null sink, exports what the programs need to reach
# them, and ends them all with stop_servers.
# Nothing here touches the user's own session: its bus, display, sound server,
# settings and runtime folder stay out of the run, also when it is started from
# a terminal of a running desktop.

# start_servers [--no-window-manager]
start_servers() {
    servers_dir=$(mktemp -d /tmp/vorlent-servers.XXXXXX)
    chmod 700 "$servers_dir"

    # What would lead to the desktop that the command was started from, or make
    # Qt choose another platform, theme or input method than plain X11.
    unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER AT_SPI_BUS_ADDRESS \
        XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
        QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME QT_IM_MODULE XMODIFIERS \
        PULSE_COOKIE PULSE_SINK PULSE_SOURCE PULSE_CLIENTCONFIG DBUS_SESSION_BUS_PID
    export XDG_RUNTIME_DIR=$servers_dir/runtime
    export XDG_CONFIG_HOME=$servers_dir/config
    export XDG_CACHE_HOME=$servers_dir/cache
    export XDG_DATA_HOME=$servers_dir/data
    export XDG_STATE_HOME=$servers_dir/state
    export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
    mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" \
        "$XDG_STATE_HOME" "$PULSE_RUNTIME_PATH" "$servers_dir/services"
    chmod 700 "$XDG_RUNTIME_DIR"

    start_session_bus || return 1
    start_x_server || return 1
    if [ "${1:-}" != --no-window-manager ]; then
        start_window_manager || return 1
    fi
    start_sound_server || return 1
}

# Newest first: the sound server, the window manager, the X server, the bus.
stop_servers() {
    local pid
    for pid in "${pulse_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" "${bus_pid:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ -n "${servers_dir:-}" ] && rm -rf "$servers_dir"
    pulse_pid="" wm_pid="" xvfb_pid="" bus_pid="" servers_dir=""
}

# The session bus. Its only service folder is an empty one of its own, so
# nothing of the machine is started on it. Set for every program of the run,
# it also keeps libdbus from launching a bus of its own for the display
# (dbus-x11's autolaunch), which the sound servers would share and which would
# outlive the run.
start_session_bus() {
    cat >"$servers_dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$XDG_RUNTIME_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$servers_dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    # It writes its address to the pipe once it listens.
    local address=""
    exec {bus_fd}<> <(:)
    dbus-daemon --config-file="$servers_dir/bus.conf" --nofork --nopidfile \
        --print-address="$bus_fd" >"$servers_dir/bus.log" 2>&1 &
    bus_pid=$!
    read -r -t 20 -u "$bus_fd" address || true
    exec {bus_fd}>&-
    if [ -z "$address" ]; then
        echo "The session bus did not start:" >&2
        cat "$servers_dir/bus.log" >&2
        return 1
    fi
    export DBUS_SESSION_BUS_ADDRESS=$address
}

start_x_server() {
    # Xvfb picks a free display itself and writes its number to the pipe.
    # Without -noreset it starts over whenever its last client leaves, and a
    # client connecting just then (the window manager, while xprop polls for
    # it) fails to open the display.
    local number=""
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
        >"$servers_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 20 -u "$display_fd" number || true
    exec {display_fd}>&-
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$servers_dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$number
}

# A window manager, as every desktop has: it frames, places and focuses the
# windows. It has taken the screen once it names itself on the root window.
start_window_manager() {
    cat >"$servers_dir/openbox.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
  </focus>
  <desktops><number>1</number></desktops>
</openbox_config>
EOF
    openbox --config-file "$servers_dir/openbox.xml" --sm-disable \
        >"$servers_dir/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "Openbox did not take the screen:" >&2
    cat "$servers_dir/openbox.log" >&2
    return 1
}

start_sound_server() {
    export VORLENT_TEST_SINK=vorlent_test
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
        --use-pid-file=no --system=no \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
        --load="module-null-sink sink_name=$VORLENT_TEST_SINK rate=48000 channels=2" \
        --load=module-always-sink >"$servers_dir/pulse.log" 2>&1 &
    pulse_pid=$!
    export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        echo "PulseAudio did not start:" >&2
        cat "$servers_dir/pulse.log" >&2
        return 1
    fi
    pactl set-default-sink "$VORLENT_TEST_SINK"
}
