#include "platform/sound/pulsecueplayer.h"

#include "diagnostics/sayonce.h"
#include "platform/sound/pulseloop.h"
#include "platform/sound/wavfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QList>
#include <cctype>
#include <chrono>
#include <deque>
#include <optional>
#include <pulse/pulseaudio.h>
#include <sys/stat.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long after its end a cue may still sound at the server.
constexpr auto PlayingSlack = 250ms;
// A cue that the server starts later than this after it was asked for would
// announce a second that is over: a server that stood still (stopped, or
// starved) and goes on plays everything it was asked for meanwhile.
constexpr auto StaleAfter = 1s;

bool operator==(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// One version of a file: replacing or rewriting it changes one of these, and
// so does a change of who may read it (the status change time), after which
// the file is read again rather than played from the server's copy.
struct FileVersion
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec statusChanged{};

    bool operator==(const FileVersion &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && statusChanged == other.statusChanged;
    }
};

// The version of a regular file; nothing for anything else, and then
// `problem`, when given, says why.
std::optional<FileVersion> versionOf(const QByteArray &path, QString *problem = nullptr)
{
    struct stat status;
    const bool found = ::stat(path.constData(), &status) == 0;
    if (!found || !S_ISREG(status.st_mode)) {
        if (problem)
            *problem = found ? QStringLiteral("It is not a regular file.") : qt_error_string(errno);
        return std::nullopt;
    }
    return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                       status.st_ctim};
}

// The name of a file's sample in the server's cache: the same for the same
// path in every run, so a new upload replaces the copy of an earlier run.
// Sample names allow letters, digits, '.', '-' and '_' only.
QByteArray sampleName(const QByteArray &path)
{
    QByteArray base = path.mid(path.lastIndexOf('/') + 1).left(64);
    for (char &c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex();
    return "vorlent-" + base + '-' + hash.left(16);
}

pa_sample_format_t sampleFormat(const WavSound &sound)
{
    return sound.encoding == WavSound::Encoding::Int16 ? PA_SAMPLE_S16NE : PA_SAMPLE_FLOAT32NE;
}

class PulseCuePlayer final : public SoundOutput
{
public:
    PulseCuePlayer() = default;

    ~PulseCuePlayer() override { dropConnection(); }

    void play(const QString &path) override
    {
        pending = QFile::encodeName(path);
        pendingSince = Clock::now();
        startNext();
        // The request goes out now, not after the tick has been drawn.
        loop.runDeferred();
    }

    void preload(const QString &path) override
    {
        const QByteArray file = QFile::encodeName(path);
        if (!toPreload.contains(file))
            toPreload.append(file);
        startNext();
    }

private:
    struct Sample
    {
        FileVersion version;
        Clock::duration length{};
    };

    // Plays the pending cue, or takes the next step towards it: connecting,
    // or uploading its file; then uploads the files to preload. Each step's
    // end calls here again.
    void startNext()
    {
        if (!pending && toPreload.empty())
            return;
        if (!context) {
            connectToServer();
            return;
        }
        if (pa_context_get_state(context) != PA_CONTEXT_READY || upload)
            return;

        if (pending) {
            const QByteArray path = *pending;
            const std::optional<FileVersion> version = versionOf(path);
            if (Clock::now() - pendingSince > StaleAfter) {
                // Connecting or uploading took too long: the cue is dropped.
                pending.reset();
                cutOffPlaying();
            } else if (version && isUploaded(path, *version)) {
                pending.reset();
                cutOffPlaying();
                playSample(path, uploaded.value(path).length, pendingSince);
            } else if (startUpload(path)) {
                return;
            } else {
                // Unplayable: silent, but still newer than the cue playing.
                pending.reset();
                cutOffPlaying();
            }
        }
        while (!toPreload.empty()) {
            const QByteArray path = toPreload.takeFirst();
            const std::optional<FileVersion> version = versionOf(path);
            if (!(version && isUploaded(path, *version)) && startUpload(path))
                return;
        }
    }

    // Whether the server holds this version of the file.
    bool isUploaded(const QByteArray &path, const FileVersion &version) const
    {
        const auto found = uploaded.constFind(path);
        return found != uploaded.cend() && found->version == version;
    }

    void connectToServer()
    {
        pa_proplist *properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vorlent");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "vorlent");
        context = pa_context_new_with_proplist(loop.api(), "Vorlent", properties);
        pa_proplist_free(properties);
        if (!context)
            return;
        pa_context_set_state_callback(context, &PulseCuePlayer::contextStateChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            dropConnection();
    }

    static void contextStateChanged(pa_context *context, void *player)
    {
        auto *self = static_cast<PulseCuePlayer *>(player);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            self->startNext();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // No server, or it went away: the cue waiting is lost, and the
            // next one connects afresh, to a server that may have come back.
            self->dropConnection();
            break;
        default:
            break;
        }
    }

    // Starts uploading the file as it is now. False when it cannot be
    // played, which standard error then says.
    bool startUpload(const QByteArray &path)
    {
        const QString problem = beginUpload(path);
        if (!problem.isEmpty())
            reportUnplayable(path, problem);
        return problem.isEmpty();
    }

    // Empty when the upload has begun; otherwise why the file cannot be played.
    QString beginUpload(const QByteArray &path)
    {
        QString problem;
        const std::optional<FileVersion> version = versionOf(path, &problem);
        if (!version)
            return problem;
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        std::optional<WavSound> sound = readWav(file, &problem);
        if (!sound)
            return problem;
        const pa_sample_spec spec{sampleFormat(*sound), uint32_t(sound->sampleRate),
                                  uint8_t(sound->channels)};
        if (sound->channels > int(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&spec)) {
            return QStringLiteral("The sound server plays no sound of %1 at %2 Hz.")
                .arg(sound->channels == 1 ? QStringLiteral("1 channel")
                                          : QStringLiteral("%1 channels").arg(sound->channels))
                .arg(sound->sampleRate);
        }
        upload = pa_stream_new(context, sampleName(path).constData(), &spec, nullptr);
        if (!upload)
            return serverError();
        pa_stream_set_state_callback(upload, &PulseCuePlayer::uploadStateChanged, this);
        if (pa_stream_connect_upload(upload, size_t(sound->samples.size())) < 0) {
            const QString error = serverError();
            releaseUpload();
            return error;
        }
        uploadPath = path;
        uploadSample = {*version,
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            double(sound->frames()) / sound->sampleRate))};
        uploadSamples = std::move(sound->samples);
        return {};
    }

    QString serverError() const
    {
        return QStringLiteral("The sound server refused it: %1.")
            .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    }

    // Says on standard error that a file cannot be played and why, once per
    // file and reason in a run: cues come every second.
    void reportUnplayable(const QByteArray &path, const QString &problem)
    {
        sayOnce(QStringLiteral("the sound file %1 cannot be played, so its cues are silent: %2")
                    .arg(QFile::decodeName(path), problem));
    }

    static void uploadStateChanged(pa_stream *stream, void *player)
    {
        auto *self = static_cast<PulseCuePlayer *>(player);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_write(stream, self->uploadSamples.constData(),
                            size_t(self->uploadSamples.size()), nullptr, 0, PA_SEEK_RELATIVE);
            pa_stream_finish_upload(stream);
            self->uploadSamples.clear();
            break;
        case PA_STREAM_TERMINATED:
            self->uploaded.insert(self->uploadPath, self->uploadSample);
            self->releaseUpload();
            self->startNext();
            break;
        case PA_STREAM_FAILED:
            self->releaseUpload();
            // With the connection up, the server refused the samples. A lost
            // connection is the context's to handle.
            if (pa_context_get_state(self->context) == PA_CONTEXT_READY) {
                self->reportUnplayable(self->uploadPath, self->serverError());
                if (self->pending == self->uploadPath) {
                    self->pending.reset();
                    self->cutOffPlaying();
                }
                self->startNext();
            }
            break;
        default:
            break;
        }
    }

    void releaseUpload()
    {
        if (!upload)
            return;
        pa_stream_set_state_callback(upload, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(upload)))
            pa_stream_disconnect(upload);
        pa_stream_unref(upload);
        upload = nullptr;
        uploadSamples.clear();
    }

    void playSample(const QByteArray &path, Clock::duration length, Clock::time_point asked)
    {
        pa_proplist *properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        const QByteArray fileName = path.mid(path.lastIndexOf('/') + 1);
        pa_proplist_sets(properties, PA_PROP_EVENT_ID, fileName.constData());
        pa_operation *operation = pa_context_play_sample_with_proplist(
            context, sampleName(path).constData(), nullptr, PA_VOLUME_NORM, properties,
            &PulseCuePlayer::samplePlaying, this);
        pa_proplist_free(properties);
        if (!operation)
            return;
        pa_operation_unref(operation);
        ++playsRequested;
        playsAsked.push_back(asked);
        playingUntil = Clock::now() + length + PlayingSlack;
    }

    // The server's answer to a play request, in the order of the requests:
    // the sink input that plays the cue.
    static void samplePlaying(pa_context *, uint32_t index, void *player)
    {
        auto *self = static_cast<PulseCuePlayer *>(player);
        const quint64 answer = ++self->playsAnswered;
        Clock::time_point asked = Clock::now();
        if (!self->playsAsked.empty()) {
            asked = self->playsAsked.front();
            self->playsAsked.pop_front();
        }
        if (index == PA_INVALID_INDEX) {
            // The sample is gone from the server (removed by hand, say):
            // every file is uploaded again on its next cue.
            self->uploaded.clear();
        } else if (answer <= self->cutOffThrough || Clock::now() - asked > StaleAfter) {
            // Cut off before the server had named it, or started too late.
            self->killSinkInput(index);
        } else if (answer == self->playsRequested) {
            self->playingIndex = index;
        }
    }

    // Cuts off the cues requested so far: at once if the server has named
    // the one playing, when it names it otherwise.
    void cutOffPlaying()
    {
        cutOffThrough = playsRequested;
        if (playingIndex != PA_INVALID_INDEX && Clock::now() < playingUntil)
            killSinkInput(playingIndex);
        playingIndex = PA_INVALID_INDEX;
    }

    void killSinkInput(uint32_t index)
    {
        if (pa_operation *operation = pa_context_kill_sink_input(context, index, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    void dropConnection()
    {
        releaseUpload();
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pending.reset();
        toPreload.clear();
        uploaded.clear();
        playsRequested = playsAnswered = cutOffThrough = 0;
        playsAsked.clear();
        playingIndex = PA_INVALID_INDEX;
    }

    PulseLoop loop; // first: it outlives the connection that uses it
    pa_context *context = nullptr;
    std::optional<QByteArray> pending; // the newest cue that has not started
    Clock::time_point pendingSince;    // when PlayWav asked for it
    QList<QByteArray> toPreload;
    QHash<QByteArray, Sample> uploaded; // by path, as the server holds them

    pa_stream *upload = nullptr; // the upload in progress, if any
    QByteArray uploadPath;
    Sample uploadSample;
    QByteArray uploadSamples;

    // Play requests are answered in order, so counting them matches each
    // answer to its request.
    quint64 playsRequested = 0;
    quint64 playsAnswered = 0;
    quint64 cutOffThrough = 0;
    std::deque<Clock::time_point> playsAsked; // of the requests not answered yet
    uint32_t playingIndex = PA_INVALID_INDEX;
    Clock::time_point playingUntil;
};

} // namespace

std::unique_ptr<SoundOutput> createPulseCuePlayer()
{
    return std::make_unique<PulseCuePlayer>();
}
