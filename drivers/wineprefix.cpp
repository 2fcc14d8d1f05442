/*
 * Makes a Wine prefix in a temporary folder, runs Wine programs in it and reads its registry. The
 * constructor fills m_environment before it boots the prefix, and each process started here gets
 * that environment, so wine, wineboot and wineserver all work on the same prefix. A failure in the
 * constructor is only noted in m_error, so callers have to look at error() before they run
 * anything.
 */
#include "wineprefix.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Measured: `wineboot -i` takes about 25 s on two cores.
constexpr int BootMs = 180000;
constexpr int EndMs = 30000;

} // namespace

WinePrefix::WinePrefix()
{
    m_prefix = m_folder.filePath(QStringLiteral("prefix"));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("WINEPREFIX"), m_prefix);
    m_environment.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
    m_environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko to install, and no menu entries for the test's desktop.
    m_environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                         QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder for the Wine prefix");
        return;
    }
    QProcess boot;
    boot.setProcessEnvironment(m_environment);
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.start(QStringLiteral("wineboot"), {QStringLiteral("-i")});
    // waitForFinished also fails when wineboot cannot be started, so a missing Wine ends here too,
    // without the long wait.
    if (!boot.waitForFinished(BootMs) || boot.exitCode() != 0) {
        boot.kill();
        m_error = QStringLiteral("wineboot -i did not make the prefix: ") +
                  QString::fromLocal8Bit(boot.readAll());
        return;
    }
    if (!waitUntilIdle(BootMs))
        m_error = QStringLiteral("Wine did not settle after wineboot -i");
}

WinePrefix::~WinePrefix()
{
    QProcess kill;
    kill.setProcessEnvironment(m_environment);
    kill.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
    kill.waitForFinished(EndMs);
    // m_folder removes the prefix after this body, and by then no Wine process should still write
    // to it.
    waitUntilIdle(EndMs);
}

QString WinePrefix::linuxPath(const QString &windowsPath) const
{
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    // "C:\Program Files\x" becomes "/Program Files/x" and then drive_c/Program Files/x in the
    // prefix. A path without the drive must begin with a slash of its own, as none is added.
    if (path.startsWith(QStringLiteral("C:"), Qt::CaseInsensitive))
        path = path.mid(2);
    return m_prefix + QStringLiteral("/drive_c") + path;
}

WinePrefix::Finished WinePrefix::run(const QStringList &arguments, int ms) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    start(process, arguments);
    Finished finished;
    if (!process.waitForFinished(ms)) {
        process.kill();
        // Reaps the killed process before the QProcess is destroyed; the result keeps its exit
        // code of -1 and no output.
        process.waitForFinished();
        return finished;
    }
    // exitCode() means something only after a normal exit. A crash leaves -1, but its output is
    // still returned.
    if (process.exitStatus() == QProcess::NormalExit)
        finished.exitCode = process.exitCode();
    finished.output = QString::fromLocal8Bit(process.readAll());
    return finished;
}

void WinePrefix::start(QProcess &process, const QStringList &arguments) const
{
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("wine"), arguments);
}

bool WinePrefix::waitUntilIdle(int ms) const
{
    QProcess wait;
    wait.setProcessEnvironment(m_environment);
    wait.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    if (wait.waitForFinished(ms))
        return wait.exitStatus() == QProcess::NormalExit;
    wait.kill();
    wait.waitForFinished();
    return false;
}

std::optional<QMap<QString, QString>> WinePrefix::registryValues(const QString &key) const
{
    const Finished query = run({QStringLiteral("reg"), QStringLiteral("query"), key}, EndMs);
    // A query that crashed or ran out of time has -1 and gives nothing, just like a missing key.
    if (query.exitCode != 0)
        return std::nullopt;
    // "    name    REG_SZ    value", four spaces apart; an empty value ends
    // after its type.
    static const QRegularExpression valueLine(
        QStringLiteral("^    (.+?)    REG_[A-Z_]+(?:    (.*))?$"));
    QMap<QString, QString> values;
    for (const QString &line : query.output.split(u'\n')) {
        // Removes the carriage return of a Windows line end, which would otherwise become part of
        // the value. Lines of another form, such as the key's own path, do not match and are
        // passed over.
        const QRegularExpressionMatch match = valueLine.match(QString(line).remove(u'\r'));
        if (match.hasMatch())
            values.insert(match.captured(1), match.captured(2));
    }
    return values;
}
