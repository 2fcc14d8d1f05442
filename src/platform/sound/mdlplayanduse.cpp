#include "platform/sound/mdlplayanduse.h"

#include "platform/programend.h"

#include <QByteArray>
#include <QFile>
#include <canberra.h>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Every cue carries the same id, so a new cue can stop the one still playing.
constexpr uint32_t CueId = 1;

// The failures that concern the file itself. Any other failure may mean that
// the server went away, and which error that gives depends on when libcanberra
// noticed; it does not recover a lost connection by itself.
bool fileCannotPlay(int error)
{
    return error == CA_ERROR_NOTFOUND || error == CA_ERROR_CORRUPT ||
           error == CA_ERROR_NOTSUPPORTED || error == CA_ERROR_TOOBIG || error == CA_ERROR_ACCESS;
}

// Plays through libcanberra (PulseAudio or PipeWire) on a thread of its own:
// connecting and starting a stream wait for the sound server, which may be
// slow, absent or stuck, and the caller must never wait. Only the newest cue
// that has not started yet is kept; an older one that never started is dropped,
// just as it would have been cut off.
class CanberraOutput final : public SoundOutput
{
public:
    CanberraOutput() : worker([this] { run(); }) {}

    ~CanberraOutput() override
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
        worker.join();
    }

    void play(const QString &path) override
    {
        {
            std::lock_guard lock(mutex);
            pending = QFile::encodeName(path);
        }
        wake.notify_one();
    }

private:
    void run()
    {
        ca_context *context = nullptr;
        for (;;) {
            QByteArray file;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || pending; });
                if (quit)
                    break;
                file = std::move(*pending);
                pending.reset();
            }
            // Created on the first cue, not at start-up.
            if (!context && !(context = createContext()))
                continue;
            ca_context_cancel(context, CueId);
            // Streamed from the file each time: the server's sample cache would
            // save about half a millisecond, but it keeps a stale copy when a
            // file is replaced, for as long as the server runs.
            const int result =
                ca_context_play(context, CueId, CA_PROP_MEDIA_FILENAME, file.constData(),
                                CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
            // Start over with a new context on the next cue, which connects
            // afresh once a server is there.
            if (result != CA_SUCCESS && !fileCannotPlay(result)) {
                ca_context_destroy(context);
                context = nullptr;
            }
        }
        if (context)
            ca_context_destroy(context);
    }

    static ca_context *createContext()
    {
        ca_context *context = nullptr;
        if (ca_context_create(&context) != CA_SUCCESS)
            return nullptr;
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Vorlent",
                                CA_PROP_APPLICATION_ID, "vorlent", nullptr);
        return context;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<QByteArray> pending;
    bool quit = false;
    std::thread worker; // last: it starts running once the members above exist
};

SoundOutput *installedOutput = nullptr;

} // namespace

void PlayWav(const QString &path)
{
    if (programHasEnded())
        return;
    if (installedOutput) {
        installedOutput->play(path);
        return;
    }
    static CanberraOutput realOutput;
    realOutput.play(path);
}

void setSoundOutput(SoundOutput *output)
{
    installedOutput = output;
}
