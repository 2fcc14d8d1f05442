// Writes the program's pictures as PNG files into <pictures folder>, and the
// program icon as vorlent-<size>.png, one for each size given, into <icon
// folder>. The build runs it: the program loads the pictures instead of
// drawing them at every start, and installation puts the icons where desktops
// look for them.
#include "artwork/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() < 4) {
        err << "usage: vorlent_write_icons <pictures folder> <icon folder> <size>...\n";
        return 2;
    }
    const QDir pictures(arguments.at(1));
    const QDir folder(arguments.at(2));
    if (!pictures.mkpath(QStringLiteral(".")) || !folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << pictures.path() << " or " << folder.path() << '\n';
        return 1;
    }
    if (!writePictures(pictures.path())) {
        err << "cannot write the pictures into " << pictures.path() << '\n';
        return 1;
    }
    for (const QString &argument : arguments.mid(3)) {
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
