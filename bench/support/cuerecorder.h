#pragma once

#include "benchclock.h"
#include "childprocess.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Records what a PulseAudio sink plays, from its monitor source (parec, 48 kHz
// mono, 5 ms blocks), and notes for every block when it arrived and whether
// it holds sound. The arrival of the block with a cue's first sample is an
// upper bound of the moment the sink played that sample.
class CueRecorder
{
public:
    // The sink named by VORLENT_TEST_SINK, which the benchmark command starts.
    CueRecorder();
    ~CueRecorder();

    // Empty when the recording runs; otherwise says why not.
    std::string start();

    // The arrival of the first block with sound that arrived in [from, until).
    std::optional<TimePoint> firstSoundBetween(TimePoint from, TimePoint until) const;
    // The arrival of every block in which a cue began (sound after at least
    // 100 ms of silence), in order. A cue that begins while another still
    // sounds, or less than 100 ms after it ended, leaves no start of its own.
    std::vector<TimePoint> onsets() const;

private:
    struct Block
    {
        TimePoint arrival;
        bool sound;
    };
    void read();

    std::string m_sink;
    int m_pipe = -1;
    std::unique_ptr<ChildProcess> m_parec;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::vector<TimePoint> m_onsets;
};
