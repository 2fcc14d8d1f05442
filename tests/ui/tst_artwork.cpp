/*
 * Checks the program's pictures by their pixels. Each drawing function is run from a table that
 * gives its size, depth and areas, where an area is either filled with one colour or merely has to
 * contain it; near() decides both. Further tests hold the icon to a fixed palette, look at each of
 * its sizes, and compare the pictures with the files beside the executable. Renders are saved to
 * renderDir() along the way, for viewing.
 */
#include "artwork/artwork.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

namespace {

// A part of a picture and a colour expected there.
struct Area
{
    QRect rect;
    QColor colour;
    int tolerance = 0; // per channel, for small antialiased lettering
};

using Draw = QImage (*)();

// Alpha is compared like the other channels. With a tolerance of 30, opaque red (255, 0, 0)
// accepts (225, 30, 30) but not (224, 0, 0), which is 31 off.
bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance &&
           qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
           qAbs(qBlue(pixel) - colour.blue()) <= tolerance &&
           qAbs(qAlpha(pixel) - colour.alpha()) <= tolerance;
}

// The first pixel of the area that is not of the area's colour, as text.
QString firstOtherPixel(const QImage &image, const Area &area)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=: QRect(0, 28,
    // 32, 4) covers rows 28 to 31. The area must lie within the image, as pixel() needs valid
    // coordinates.
    for (int y = area.rect.top(); y <= area.rect.bottom(); ++y)
        for (int x = area.rect.left(); x <= area.rect.right(); ++x)
            if (!near(image.pixel(x, y), area.colour, area.tolerance))
                return QStringLiteral("(%1, %2) is %3")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(image.pixel(x, y)).name(QColor::HexArgb));
    // An empty text means that every pixel matched.
    return {};
}

int count(const QImage &image, const Area &area)
{
    int found = 0;
    // near() adds 1 for a match and 0 otherwise.
    for (int y = area.rect.top(); y <= area.rect.bottom(); ++y)
        for (int x = area.rect.left(); x <= area.rect.right(); ++x)
            found += near(image.pixel(x, y), area.colour, area.tolerance);
    return found;
}

// The environment variable chooses the folder; unset or empty, it is "renders" beside the test's
// executable.
QDir renderDir()
{
    const QString given = qEnvironmentVariable("VORLENT_RENDER_DIR");
    QDir dir(given.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath("renders")
                             : given);
    // Creates the folder itself with any missing parents and does nothing if it exists. The result
    // is not looked at here; pictures() checks that the folder is there.
    dir.mkpath(QStringLiteral("."));
    return dir;
}

// Everything of a button picture outside the centred 97 x 40 pixels, which a
// button of the main window's size shows when it clips the picture.
QList<Area> buttonMargins(const QColor &ground)
{
    // The picture is 123 x 76, so the margins are (123 - 97) / 2 = 13 columns and (76 - 40) / 2 =
    // 18 rows. What stays free is columns 13 to 109 and rows 18 to 57. The strips overlap in the
    // corners, which only checks those pixels twice.
    return {{QRect(0, 0, 123, 18), ground},
            {QRect(0, 58, 123, 18), ground},
            {QRect(0, 0, 13, 76), ground},
            {QRect(110, 0, 13, 76), ground}};
}

const QColor darkCyan(0, 128, 128);
const QColor red(255, 0, 0);
const QColor green(0, 128, 0);
const QColor blue(0, 0, 255);

} // namespace

// Qt Test stores table values by their meta type, so the types must be declared before they serve
// as columns; Area is needed for the QList<Area> columns.
Q_DECLARE_METATYPE(Area)
Q_DECLARE_METATYPE(Draw)

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictures_data();
    void pictures();
    void iconKeepsToPalette();
    void iconHasEveryRender();
    void builtPicturesAreLoaded_data();
    void builtPicturesAreLoaded();
};

void TestArtwork::pictures_data()
{
    // Rows are filled by position, so the values of each row below must follow this order and
    // these exact types. That is why the function names are cast to Draw.
    QTest::addColumn<Draw>("draw");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colourBits");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QList<Area>>("plain");   // every pixel of the area has the colour
    QTest::addColumn<QList<Area>>("present"); // some pixel of the area has the colour

    // The top and bottom four rows must be plain ground, and red must occur in the left half as
    // well as in the right.
    QTest::newRow("icon") << Draw(programIcon) << QSize(32, 32) << 24 << true
                          << QList<Area>{{QRect(0, 0, 32, 4), darkCyan},
                                         {QRect(0, 28, 32, 4), darkCyan}}
                          << QList<Area>{{QRect(0, 0, 16, 32), red}, {QRect(16, 0, 16, 32), red}};
    // The two present areas are the outer 30 columns on each side of the part inside the margins:
    // 13 to 42 and 80 to 109.
    QTest::newRow("start") << Draw(startButtonPicture) << QSize(123, 76) << 24 << true
                           << buttonMargins(red)
                           << QList<Area>{{QRect(13, 18, 30, 40), QColor(0, 198, 0)},
                                          {QRect(80, 18, 30, 40), QColor(0, 198, 0)}};
    QTest::newRow("stop") << Draw(stopButtonPicture) << QSize(123, 76) << 24 << true
                          << buttonMargins(QColor(0, 128, 255))
                          << QList<Area>{{QRect(13, 18, 30, 40), QColor(63, 63, 63)},
                                         {QRect(80, 18, 30, 40), QColor(63, 63, 63)}};
    // Qt::transparent has all four channels at 0, so with no tolerance these three columns at
    // either edge must have alpha 0.
    QTest::newRow("emblem") << Draw(emblemPicture) << QSize(104, 78) << 32 << false
                            << QList<Area>{{QRect(0, 30, 3, 18), Qt::transparent},
                                           {QRect(101, 30, 3, 18), Qt::transparent}}
                            << QList<Area>{{QRect(40, 30, 24, 30), Qt::white}};
    // An area may be listed twice with different colours, as the one at (100, 160) is: each entry
    // is checked by itself, so both colours must occur there. The plain areas include the lower
    // right corner, as 312 + 107 = 419 and 240 + 60 = 300.
    QTest::newRow("splash") << Draw(splashPicture) << QSize(419, 300) << 24 << true
                            << QList<Area>{{QRect(312, 240, 107, 60), green},
                                           {QRect(0, 236, 419, 4), green},
                                           {QRect(0, 0, 3, 300), green},
                                           {QRect(416, 0, 3, 300), green}}
                            << QList<Area>{{QRect(0, 0, 80, 22), red, 30},
                                           {QRect(339, 0, 80, 22), red, 30},
                                           {QRect(130, 0, 159, 34), blue, 30},
                                           {QRect(60, 36, 299, 68), red},
                                           {QRect(100, 104, 219, 36), Qt::black, 30},
                                           {QRect(100, 160, 219, 72), blue},
                                           {QRect(100, 160, 219, 72), QColor(128, 0, 0)},
                                           {QRect(0, 150, 100, 85), Qt::black},
                                           {QRect(319, 150, 100, 85), Qt::black}};
}

void TestArtwork::pictures()
{
    QFETCH(Draw, draw);
    QFETCH(QSize, size);
    QFETCH(int, colourBits);
    QFETCH(bool, opaque);
    QFETCH(QList<Area>, plain);
    QFETCH(QList<Area>, present);

    const QImage image = draw();
    QVERIFY(renderDir().exists());
    const QString file =
        renderDir().filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    // Saved ahead of the comparisons, so that a picture that fails them can still be looked at.
    QVERIFY2(image.save(file), qPrintable(file));

    QCOMPARE(image.size(), size);
    // Counts the bits that carry colour or alpha, not those stored: a 32-bit format without alpha
    // has 24.
    QCOMPARE(image.bitPlaneCount(), colourBits);
    QCOMPARE(image.hasAlphaChannel(), !opaque);
    for (const Area &area : plain) {
        const QString other = firstOtherPixel(image, area);
        QVERIFY2(other.isEmpty(), qPrintable(other));
    }
    for (const Area &area : present)
        QVERIFY2(count(image, area) > 0, qPrintable(QStringLiteral("no %1 in (%2, %3) %4 x %5")
                                                        .arg(area.colour.name())
                                                        .arg(area.rect.x())
                                                        .arg(area.rect.y())
                                                        .arg(area.rect.width())
                                                        .arg(area.rect.height())));
    // Drawn once: later calls share the first picture.
    QCOMPARE(draw().cacheKey(), image.cacheKey());
}

void TestArtwork::iconKeepsToPalette()
{
    // qRgb() gives full alpha and contains() compares whole values, so a blended edge pixel or a
    // translucent one fails even when it is close to a palette colour.
    const QList<QRgb> palette{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    const QImage icon = programIcon();
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            QVERIFY2(palette.contains(icon.pixel(x, y)),
                     qPrintable(QStringLiteral("(%1, %2) is %3")
                                    .arg(x)
                                    .arg(y)
                                    .arg(QColor(icon.pixel(x, y)).name())));
}

void TestArtwork::iconHasEveryRender()
{
    // The conversion to RGB32 drops the alpha channel, so the pixels compare as opaque with the
    // colours below.
    for (int size : programIconSizes) {
        // Each size is its own render of the design, not a scaled copy.
        const QImage render = programIconAt(size).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(render.size(), QSize(size, size));
        QVERIFY(render.save(renderDir().filePath(QStringLiteral("icon-%1.png").arg(size))));
        // The ground band scales with the icon: 4 rows at 32 pixels, as in pictures_data(), and 2
        // at 16.
        const int edge = size / 8;
        QVERIFY(firstOtherPixel(render, {QRect(0, 0, size, edge), darkCyan}).isEmpty());
        // Red is looked for in each half separately, so a design missing on one side is noticed.
        QVERIFY(count(render, {QRect(0, 0, size / 2, size), red}) > 0);
        QVERIFY(count(render, {QRect(size / 2, 0, size / 2, size), red}) > 0);
    }
    // A Windows build's pictures are drawn by the building machine's Qt
    // (src/artwork/host), whose font rasterizer is not Windows': there the
    // icon is the file's, pixel for pixel.
    if (QGuiApplication::platformName() == u"windows")
        QCOMPARE(programIcon(), QImage(programFile(programFolder(), u"pictures/icon.png"))
                                    .convertToFormat(programIcon().format()));
    else
        QCOMPARE(programIconAt(32), programIcon());
}

void TestArtwork::builtPicturesAreLoaded_data()
{
    // The name is also the file's base name under pictures/, so it must match what the build
    // writes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Draw>("kept");
    QTest::newRow("icon") << QStringLiteral("icon") << Draw(programIcon);
    QTest::newRow("start") << QStringLiteral("start") << Draw(startButtonPicture);
    QTest::newRow("stop") << QStringLiteral("stop") << Draw(stopButtonPicture);
    QTest::newRow("emblem") << QStringLiteral("emblem") << Draw(emblemPicture);
    QTest::newRow("splash") << QStringLiteral("splash") << Draw(splashPicture);
}

// The program finds the files that the build drew beside the executables
// (under the name it spells with backslashes) and shows what they hold.
void TestArtwork::builtPicturesAreLoaded()
{
    QFETCH(QString, name);
    QFETCH(Draw, kept);

    const QString file =
        programFile(programFolder(), QStringLiteral("\\pictures\\%1.png").arg(name));
    // The path is compared before the file is read: the backslashes must have become slashes and
    // the leading one must not have made the path absolute.
    QCOMPARE(file,
             QCoreApplication::applicationDirPath() + QStringLiteral("/pictures/%1.png").arg(name));
    const QImage built(file);
    // A missing or undecodable file gives a null image; failing here names the path instead of
    // reporting two unequal pictures.
    QVERIFY2(!built.isNull(), qPrintable(file));
    // A PNG may load in another pixel format than the program keeps, and QImage's comparison takes
    // such images as different, so the file's picture is converted first.
    QCOMPARE(kept(), built.convertToFormat(kept().format()));
}

// Creates the application object before the tests run; applicationDirPath() and platformName()
// depend on it.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
