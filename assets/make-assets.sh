#!/usr/bin/env bash
# Regenerates the data files of the program folder in this folder: the
# twenty-one sound cues (speech from espeak-ng, tones and noise from sox) and
# the two text files. The results are committed, so only changing them needs
# this script; the build and the tests do not. Run it again and commit what
# changed.
set -euo pipefail
cd "$(dirname "$0")"

missing=()
command -v sox >/dev/null || missing+=(sox)
command -v espeak-ng >/dev/null || missing+=(espeak-ng)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every cue ends up the same way: 48 kHz, mono, 16-bit PCM, leading silence
# cut so the cue sounds the moment it is played (a 2 ms fade-in keeps the
# start from clicking), trailing silence cut, peak at -1 dBFS. -R keeps the
# noise and everything else the same from run to run.
# The silence thresholds apply to the normalised sound: 1% is -40 dBFS, 0.3%
# about -50 dBFS, where a decaying tail is over.
finish() {
    sox -R -D "$1" -r 48000 -c 1 -b 16 -e signed-integer "$2" \
        rate -v 48000 gain -n -1 silence 1 0 1% reverse silence 1 0 0.3% reverse fade q 0.002
}

synth() {
    local out=$1
    shift
    sox -R -n -r 48000 -c 1 -b 32 -e floating-point "$out" "$@"
}

# Warning: a two-tone alert, high-low-high-low.
synth "$work/high.wav" synth 0.13 square 988 vol 0.5 lowpass 3500 fade h 0.004 0.13 0.02 pad 0 0.02
synth "$work/low.wav" synth 0.13 square 740 vol 0.5 lowpass 3500 fade h 0.004 0.13 0.02 pad 0 0.02
sox "$work/high.wav" "$work/low.wav" "$work/high.wav" "$work/low.wav" "$work/warning.wav"
finish "$work/warning.wav" Warning.wav

# Klaxon: a detuned, overdriven horn whose pitch rises, then holds.
synth "$work/klaxon.wav" synth 0.9 sawtooth 150:330 sawtooth 152:334 remix - vol 0.5 \
    overdrive 12 lowpass 2400 fade h 0.01 0.9 0.12
finish "$work/klaxon.wav" Klaxon.wav

# Ding: a struck bell, a few inharmonic partials that die away, the higher ones
# faster. A logarithmic fade is an exponential decay that reaches -100 dB at its
# end, so the tail falls under the trimming threshold before halfway: about half
# a second, and the dings of consecutive seconds barely overlap.
synth "$work/p1.wav" synth 1.2 sine 1568 fade l 0.002 1.2 1.198
synth "$work/p2.wav" synth 1.2 sine 3136 vol 0.5 fade l 0.002 0.7 0.698 pad 0 0.5
synth "$work/p3.wav" synth 1.2 sine 4328 vol 0.35 fade l 0.002 0.45 0.448 pad 0 0.75
synth "$work/p4.wav" synth 1.2 sine 8467 vol 0.15 fade l 0.001 0.16 0.159 pad 0 1.04
sox -m "$work/p1.wav" "$work/p2.wav" "$work/p3.wav" "$work/p4.wav" "$work/ding.wav"
finish "$work/ding.wav" Ding.wav

# BigExplosion: a sharp crack over a low rumble that decays in about 1.6 s.
synth "$work/crack.wav" synth 0.5 whitenoise vol 0.5 lowpass 5000 fade l 0.002 0.5 0.498 pad 0 3.1
synth "$work/rumble.wav" synth 3.6 brownnoise lowpass 500 lowpass 500 gain -n -6 overdrive 8 \
    gain -n -6 fade l 0.01 3.6 3.59
sox -m -v 0.7 "$work/crack.wav" -v 1 "$work/rumble.wav" "$work/explosion.wav" reverb 40 50 60
finish "$work/explosion.wav" BigExplosion.wav

# HotkeysOff and HotkeysOn: two short notes, falling when the hotkeys pause
# and rising when they come back, soft enough not to pass for a warning.
synth "$work/upper.wav" synth 0.09 sine 880 sine 1760 remix - vol 0.6 fade h 0.005 0.09 0.04 pad 0 0.02
synth "$work/lower.wav" synth 0.09 sine 587 sine 1174 remix - vol 0.6 fade h 0.005 0.09 0.04 pad 0 0.02
sox "$work/upper.wav" "$work/lower.wav" "$work/off.wav"
finish "$work/off.wav" HotkeysOff.wav
sox "$work/lower.wav" "$work/upper.wav" "$work/on.wav"
finish "$work/on.wav" HotkeysOn.wav

# Spoken announcements: file name, then the words as they should sound.
speech=(
    AxisTeam "Axis team"
    AlliesTeam "Allies team"
    Battery "Battery"
    Caen "Kahn"
    Et_beach "E T Beach"
    Et_ice "E T Ice"
    Fueldump "Fuel dump"
    Goldrush "Gold rush"
    Goldrush_tournament "Gold rush tournament"
    Oasis "Oasis"
    Radar "Radar"
    Railgun "Rail gun"
    Reactor_beta3 "Reactor beta 3"
    Supply_depot_2 "Supply depot 2"
    Tc_base "T C base"
)
for ((i = 0; i < ${#speech[@]}; i += 2)); do
    espeak-ng -v en-us -s 150 -w "$work/speech.wav" "${speech[i + 1]}"
    finish "$work/speech.wav" "${speech[i]}.wav"
done

# The two text files: plain ASCII with CR LF line ends, as the viewers read them.
crlf() {
    sed 's/$/\r/' >"$1"
}

crlf HotKeyInfo.txt <<'EOF'
Vorlent - hotkeys

These five keys work anywhere on the desktop, also while the
game has the keyboard focus, so you never have to leave the
game.

Insert: start the countdown.

Page Up: stop the countdown.

Home: reset the countdown. It shows the full spawn time
again and, if it is running, starts the period anew from
this moment.

Numeric keypad /: switch your team. Vorlent says the new
team ("Allies team" or "Axis team"), loads the new enemy's
default spawn time and restarts the countdown from it.

Numeric keypad *: step to the next map of the rotation of
the game mode selected in the map chooser (Standard, 3 vs 3
or 6 vs 6). Vorlent says the map's name and loads its spawn
times.

Each hotkey acts for the bare key only: with Shift, Ctrl,
Alt or the logo key held down, the key is left to the game
and other programs. NumLock, CapsLock and ScrollLock make no
difference.

Insert, Page Up, Home and the team key work as soon as the
main window is there, even while it is hidden or minimised.
The map key works while the map chooser is open, also after
you pressed its "Ok". Once you close the chooser, open it
again with Options > Choose a map config (F8) to use the map
key.
EOF

crlf HowtouseVorlent.txt <<'EOF'
How to use Vorlent

Vorlent counts the enemy's respawn time down for you, so you know when the
next enemy wave comes in. Keep it running beside the game.

1. Choose your team: Allies or Axis. Vorlent counts for the enemy team, so
   it loads the enemy's default spawn time into the spawn time box.

2. Pick a map preset: Options > Choose a map config (F8). Choose the game
   mode (Standard, 3 vs 3 or 6 vs 6) and the map; its spawn times become the
   default spawn times of both teams. Or simply type the enemy's spawn time,
   in seconds, into the box "New Enemy Spawntime".

3. Press Start the moment the enemy wave spawns. From then on Vorlent counts
   the seconds down, plays an explosion when the enemy spawns and at once
   starts counting the next wave.

4. Warning sounds play 10, 5, 3, 2 and 1 seconds before the enemy spawns.
   Switch each one on or off under Options > Default (F6), where you can
   also set the default spawn times of both teams. Press "Save" there to
   keep the switches.

5. Stop halts the countdown; Reset shows the full spawn time again and,
   while the countdown runs, starts the period anew from that moment. Use
   Reset when you see that the countdown has drifted away from the real
   waves.

While the countdown runs, the spawn time box and the Options menu are
locked; press Stop to change them.

Menu shortcuts, while the main window is active:

  F1 - Start
  F2 - Stop
  F4 - Reset
  F6 - Default (the options)
  F8 - Choose a map config
  F9 - How to use (this text)
  F11 - Hotkey information
  F12 - About Vorlent
  Ctrl+Z - Exit

Hotkeys work even while the game has the focus: Insert starts, Page Up
stops, Home resets, numeric keypad / switches your team and numeric keypad *
steps through the maps. See About > Hotkey information (F11) for the
details.

Your settings are stored in ~/.config/Vorlent/Vorlent.conf.
EOF
