// Writes the program icon as PNG files, vorlent-<size>.png, one for each size
// given, into the given folder. The build runs it so that installation can
// put the icons where desktops look for them.
#include "artwork/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() < 3) {
        err << "usage: vorlent_write_icons <folder> <size>...\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << '\n';
        return 1;
    }
    for (const QString &argument : arguments.mid(2)) {
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            err << "not an icon size: " << argument << '\n';
            return 2;
        }
        const QString file = folder.filePath(QStringLiteral("vorlent-%1.png").arg(size));
        if (!programIconAt(size).save(file)) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
