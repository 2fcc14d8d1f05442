#include "cuerecorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A sample above this (-50 dBFS) is sound. The null sink is digitally silent
// and the cues reach it within their first half millisecond.
constexpr int SoundLimit = 100;
// A cue begins with sound after at least this much silence (100 ms at 48 kHz).
// The pauses inside the program's cues, between words or bursts, are shorter.
constexpr int OnsetSilence = 4800;

} // namespace

CueRecorder::CueRecorder()
{
    if (const char *sink = std::getenv("VORLENT_TEST_SINK"))
        m_sink = sink;
}

CueRecorder::~CueRecorder()
{
    // parec's end closes the pipe, which ends the reader.
    m_parec.reset();
    if (m_reader.joinable())
        m_reader.join();
    if (m_pipe >= 0)
        close(m_pipe);
}

std::string CueRecorder::start()
{
    if (m_sink.empty())
        return "no sink given (VORLENT_TEST_SINK is not set)";
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "cannot make a pipe";
    m_pipe = ends[0];
    // A low latency makes the sink hand over small blocks, so arrivals are fine
    // grained.
    m_parec = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--device=" + m_sink + ".monitor", "--raw",
                                 "--format=s16le", "--rate=48000", "--channels=1",
                                 "--latency-msec=5"},
        ends[1]);
    close(ends[1]);
    m_reader = std::thread([this] { read(); });

    // The first data comes late and in one piece; after it, blocks flow steadily.
    const TimePoint deadline = BenchClock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_blocks.empty())
                break;
        }
        if (BenchClock::now() > deadline || !m_parec->running())
            return "no data from the monitor of sink \"" + m_sink + "\"";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return {};
}

void CueRecorder::read()
{
    char buffer[65536];
    bool odd = false; // a sample split between two reads
    char half = 0;
    int quiet = OnsetSilence; // silent samples in a row, up to OnsetSilence
    for (;;) {
        const ssize_t count = ::read(m_pipe, buffer, sizeof buffer);
        if (count <= 0)
            return;
        const TimePoint arrival = BenchClock::now();
        bool sound = false;
        bool onset = false;
        ssize_t at = 0;
        const auto check = [&](const char *bytes) {
            int16_t sample;
            std::memcpy(&sample, bytes, 2);
            if (std::abs(int(sample)) > SoundLimit) {
                onset = onset || quiet == OnsetSilence;
                sound = true;
                quiet = 0;
            } else if (quiet < OnsetSilence) {
                ++quiet;
            }
        };
        if (odd) {
            const char joined[2] = {half, buffer[0]};
            check(joined);
            at = 1;
        }
        for (; at + 1 < count; at += 2)
            check(buffer + at);
        odd = at < count;
        if (odd)
            half = buffer[at];
        const std::lock_guard lock(m_mutex);
        m_blocks.push_back({arrival, sound});
        if (onset)
            m_onsets.push_back(arrival);
    }
}

std::vector<TimePoint> CueRecorder::onsets() const
{
    const std::lock_guard lock(m_mutex);
    return m_onsets;
}

std::optional<TimePoint> CueRecorder::firstSoundBetween(TimePoint from, TimePoint until) const
{
    const std::lock_guard lock(m_mutex);
    auto block = std::lower_bound(m_blocks.begin(), m_blocks.end(), from,
                                  [](const Block &b, TimePoint t) { return b.arrival < t; });
    for (; block != m_blocks.end() && block->arrival < until; ++block) {
        if (block->sound)
            return block->arrival;
    }
    return std::nullopt;
}
