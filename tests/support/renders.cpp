/*
 * Saves test pictures into the render folder and compares the few listed here with their committed
 * files. Both forms of saveRender() end in the one that takes an image, which writes the render
 * before checking it, so a failed comparison still leaves the new picture to look at.
 */
#include "renders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace {

struct CommittedPicture
{
    QStringView render;
    QStringView file; // in docs/
};

constexpr CommittedPicture committedPictures[] = {
    {u"screenshot-main", u"screenshot-main.png"},
    {u"frmHotkeys", u"hotkeys-window.png"},
    {u"overlay-above-full-screen-game-composited-corner", u"overlay.png"},
};

// Pixels only: PNG encoders differ in the bytes they write for one picture.
bool samePixels(const QImage &one, const QImage &other)
{
    // Converting to RGB32 drops the alpha channel and evens out the storage formats, so a grabbed
    // image and one loaded from a PNG compare by colour alone.
    return one.size() == other.size() &&
           one.convertToFormat(QImage::Format_RGB32) == other.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QString renderFolder()
{
    QString folder = qEnvironmentVariable("VORLENT_RENDER_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
    QDir().mkpath(folder);
    return folder;
}

QString saveRender(QWidget *widget, const QString &name)
{
    return saveRender(widget->grab().toImage(), name);
}

QString saveRender(const QImage &picture, const QString &name)
{
    const QString path = QDir(renderFolder()).filePath(name + QStringLiteral(".png"));
    if (!picture.save(path))
        return {};
    checkCommittedPicture(name, picture);
    return path;
}

void checkCommittedPicture(const QString &name, const QImage &picture,
                           const QList<QImage> &alsoTrue)
{
    // A render that is not in the table has nothing to be compared with and passes.
    const auto committed =
        std::find_if(std::begin(committedPictures), std::end(committedPictures),
                     [&](const CommittedPicture &c) { return c.render == name; });
    // The committed pictures are drawn on Linux with the fonts of the build;
    // the windows platform (under Wine) draws with fonts of its own.
    if (committed == std::end(committedPictures) ||
        QGuiApplication::platformName() == u"windows")
        return;
    const QString file =
        QDir(QStringLiteral(VORLENT_DOCS_DIR)).filePath(committed->file.toString());
    // Only the value 1 switches to refreshing; an unset or non-numeric variable reads as 0 and
    // leaves the comparison on.
    if (qEnvironmentVariableIntValue("VORLENT_REFRESH_PICTURES") == 1) {
        if (!picture.convertToFormat(QImage::Format_RGB32).save(file))
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + file), __FILE__, __LINE__);
        return;
    }
    // A missing or unreadable file loads as a null image of size 0 x 0, which differs from a real
    // render, so the test fails with the message below.
    const QImage shown(file);
    const bool matches = samePixels(shown, picture) ||
                         std::any_of(alsoTrue.cbegin(), alsoTrue.cend(), [&](const QImage &moment) {
                             return samePixels(shown, moment);
                         });
    if (matches)
        return;
    const QString message =
        QStringLiteral("docs/%1 is not what %2 draws now (its render: %3); refresh the committed "
                       "pictures with scripts/screenshots.sh, look at them and commit them")
            .arg(committed->file.toString(),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                 QDir(renderFolder()).filePath(name + QStringLiteral(".png")));
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}
