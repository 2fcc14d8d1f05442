// Windows: cues through winmm's PlaySoundW from memory. Each WAV file is
// decoded by the program itself (riffwave.h) into 16-bit PCM when it is
// preloaded or first played, since PlaySound plays plain PCM for certain but
// not every WAV file (24-bit, floating point and extensible headers vary by
// system); the decoded file stays in memory, so a cue never waits for the
// disk, and is decoded again once the file has changed on disk.
//
// PlaySound with SND_ASYNC returns at once and stops the sound still
// playing, so a newer cue cuts off the older one. The memory of a sound must
// stay valid while it plays: the output keeps the sounds last played. Without
// a sound device PlaySound fails and the cue is silent; the next cue tries
// again, so sound comes back when a device appears. The first sound of a
// process opens the device, which takes long (0.9 s under Wine): the output
// plays a moment of silence when it is made, before any cue.

#include "platform/sound/mdlplayanduse.h"
#include "platform/sound/riffwave.h"

#include "diagnostics/sayonce.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <utility>
#include <windows.h>

namespace {

constexpr DWORD PlayFlags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT;

QByteArray silence()
{
    // 20 ms of mono silence.
    const Pcm16Sound quiet{1, 22050, QByteArray(2 * 441, '\0')};
    return waveFileOf(quiet);
}

class WinmmCuePlayer final : public SoundOutput
{
public:
    WinmmCuePlayer() : m_playing(silence())
    {
        PlaySoundW(reinterpret_cast<LPCWSTR>(m_playing.constData()), nullptr, PlayFlags);
    }

    ~WinmmCuePlayer() override { PlaySoundW(nullptr, nullptr, 0); }

    void play(const QString &path) override
    {
        const QByteArray *sound = soundOf(path);
        if (!sound)
            return;
        // The sound that played is kept for one cue more, in case PlaySound
        // lets it go only after it has started the new one.
        m_previous = std::exchange(m_playing, *sound);
        if (!PlaySoundW(reinterpret_cast<LPCWSTR>(m_playing.constData()), nullptr, PlayFlags))
            sayOnce(QStringLiteral("no sound device takes the cues; they are silent until one "
                                   "does."));
    }

    void preload(const QString &path) override { soundOf(path); }

private:
    struct Cached
    {
        qint64 size = -1;
        QDateTime modified;
        QByteArray file; // empty when the file cannot play
    };

    // The decoded file, read anew when it has changed; nullptr, said once,
    // when it cannot play.
    const QByteArray *soundOf(const QString &path)
    {
        const QFileInfo info(path);
        Cached &cached = m_cache[path];
        const qint64 size = info.exists() ? info.size() : -1;
        const QDateTime modified = info.lastModified();
        if (cached.file.isEmpty() || cached.size != size || cached.modified != modified) {
            cached = {size, modified, decoded(path)};
        }
        return cached.file.isEmpty() ? nullptr : &cached.file;
    }

    static QByteArray decoded(const QString &path)
    {
        const QString name = QDir::toNativeSeparators(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            sayOnce(QStringLiteral("the cue %1 cannot be read (%2); it is silent.")
                        .arg(name, file.errorString()));
            return {};
        }
        QString problem;
        const std::optional<Pcm16Sound> sound = decodeWave(file.readAll(), &problem);
        if (!sound) {
            sayOnce(QStringLiteral("the cue %1 cannot play: %2; it is silent.").arg(name, problem));
            return {};
        }
        return waveFileOf(*sound);
    }

    QHash<QString, Cached> m_cache;
    QByteArray m_playing;
    QByteArray m_previous;
};

} // namespace

std::unique_ptr<SoundOutput> createSystemSoundOutput()
{
    return std::make_unique<WinmmCuePlayer>();
}
