# Sourced by the test and benchmark commands: starts a private X server
# (Xvfb) and a private PulseAudio server with a null sink, exports what the
# programs need to reach them, and ends both with stop_servers.
# Nothing here touches the user's own display, sound server or settings.

start_servers() {
    servers_dir=$(mktemp -d /tmp/vorlent-servers.XXXXXX)
    chmod 700 "$servers_dir"
    export XDG_RUNTIME_DIR=$servers_dir/runtime
    export XDG_CONFIG_HOME=$servers_dir/config
    export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
    mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$PULSE_RUNTIME_PATH"
    chmod 700 "$XDG_RUNTIME_DIR"

    # Xvfb picks a free display itself and writes its number to the pipe.
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp \
        >"$servers_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local number=""
    read -r -t 20 -u "$display_fd" number || true
    exec {display_fd}>&-
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$servers_dir/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$number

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

stop_servers() {
    [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "${servers_dir:-}" ] && rm -rf "$servers_dir"
    pulse_pid="" xvfb_pid="" servers_dir=""
}
