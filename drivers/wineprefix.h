#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A 64-bit Wine prefix of the test's own, made with `wineboot -i` in a
// temporary folder, on the test command's X server and sound server (Wine
// shows its windows as X11 windows and plays through PulseAudio, so
// PULSE_SERVER leads its sound to the null sink). Wine's debug output, its
// Mono and Gecko installers and its desktop menu entries are off. Every Wine
// process of the prefix ends with the object.
class WinePrefix
{
public:
    struct Finished
    {
        int exitCode = -1; // -1: it did not end in time, or crashed
        QString output;    // standard output and error
    };

    WinePrefix();
    ~WinePrefix();
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    // Empty when the prefix is ready; otherwise says why it is not.
    QString error() const { return m_error; }
    QProcessEnvironment environment() const { return m_environment; }
    // The Linux path of a path on the prefix's drive C: ("C:\\Program Files").
    QString linuxPath(const QString &windowsPath) const;

    // Runs `wine arguments...` to its end, at most ms.
    Finished run(const QStringList &arguments, int ms) const;
    // Starts `wine arguments...` in process.
    void start(QProcess &process, const QStringList &arguments) const;
    // Waits until every Wine process of the prefix has ended and Wine has
    // written the registry to disk (`wineserver -w`), at most ms.
    bool waitUntilIdle(int ms) const;

    // The values of a registry key as `wine reg query` lists them, by name;
    // nothing when the key is missing.
    std::optional<QMap<QString, QString>> registryValues(const QString &key) const;

private:
    QTemporaryDir m_folder;
    QString m_prefix;
    QProcessEnvironment m_environment;
    QString m_error;
};
