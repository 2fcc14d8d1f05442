// Writes the program's pictures as PNG files into <pictures folder>, and the
// program icon as vorlent-<size>.png, one for each size given, and as
// vorlent.ico with every size (for Windows executables) into <icon folder>. The build runs it: the program loads the pictures instead of
// drawing them at every start, and installation puts the icons where desktops
// look for them.
#include "artwork/artwork.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <QtEndian>

namespace {

// An ICO file whose images are PNG files, as Windows takes them since Vista:
// a header, one directory entry per image, then the images.
QByteArray icoFile(const QList<QImage> &images)
{
    QByteArray header(6 + 16 * images.size(), '\0');
    QByteArray data;
    char *h = header.data();
    qToLittleEndian<quint16>(1, h + 2); // an icon
    qToLittleEndian<quint16>(quint16(images.size()), h + 4);
    for (qsizetype i = 0; i < images.size(); ++i) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        images[i].save(&buffer, "PNG");
        char *entry = h + 6 + 16 * i;
        // 0 stands for 256 pixels.
        entry[0] = char(images[i].width() >= 256 ? 0 : images[i].width());
        entry[1] = char(images[i].height() >= 256 ? 0 : images[i].height());
        qToLittleEndian<quint16>(1, entry + 4);  // planes
        qToLittleEndian<quint16>(32, entry + 6); // bits per pixel
        qToLittleEndian<quint32>(quint32(png.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(header.size() + data.size()), entry + 12);
        data += png;
    }
    return header + data;
}

} // namespace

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
    QList<QImage> icons;
    for (const QString &argument : arguments.mid(3)) {
        bool ok = false;
        const int size = argument.toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            err << "not an icon size: " << argument << '\n';
            return 2;
        }
        const QString file = folder.filePath(QStringLiteral("vorlent-%1.png").arg(size));
        icons.append(programIconAt(size));
        if (!icons.last().save(file)) {
            err << "cannot write " << file << '\n';
            return 1;
        }
    }
    QFile ico(folder.filePath(QStringLiteral("vorlent.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(icoFile(icons)) < 0) {
        err << "cannot write " << ico.fileName() << '\n';
        return 1;
    }
    return 0;
}
