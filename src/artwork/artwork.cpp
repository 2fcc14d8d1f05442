#include "artwork.h"

#include "platform/programfolder.h"
#include "programinfo.h"

#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTime>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace {

// Colours of the classic 16-colour palette.
const QColor black(0, 0, 0);
const QColor darkRed(128, 0, 0);
const QColor darkGreen(0, 128, 0);
const QColor darkCyan(0, 128, 128);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

QFont dejaVu(const QString &family, bool bold, bool italic, int pixelSize = 100)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The outline of a text, scaled to fit the box and centred in it. Fitting
// the ink (not the font's line box) places big lettering to the pixel.
QPainterPath fittedText(const QString &text, const QFont &font, const QRectF &box)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    const qreal scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-ink.center().x(), -ink.center().y());
    return transform.map(path);
}

// The outline of a text at its font's size with its ink centred on a point.
QPainterPath centredText(const QString &text, const QFont &font, QPointF centre)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.translated(centre - path.boundingRect().center());
}

// A word in italic serif letters on a plain ground, with a shade below and to
// the right that sets the letters off the ground.
QImage drawButtonPicture(const QString &word, const QColor &ground, const QColor &letters,
                         const QColor &shade)
{
    QImage image(123, 76, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One letter size for both words; at 31 px "Start" and its shade are 88
    // pixels wide, inside the centred 97 x 41 pixels.
    const QPainterPath path = centredText(
        word, dejaVu(QStringLiteral("DejaVu Serif"), true, true, 31), QPointF(60.75, 37.25));
    painter.fillPath(path.translated(1.5, 1.5), shade);
    painter.fillPath(path, letters);
    return image;
}

QPointF onCircle(QPointF centre, qreal radius, qreal degreesFromTwelve)
{
    const qreal angle = qDegreesToRadians(degreesFromTwelve);
    return centre + QPointF(radius * qSin(angle), -radius * qCos(angle));
}

void drawHand(QPainter &painter, QPointF centre, qreal length, qreal degrees, qreal width,
              const QColor &colour)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(onCircle(centre, -length * 0.18, degrees), onCircle(centre, length, degrees));
}

// A square clock: a dark frame around a square face with a round dial,
// twelve hour marks and three hands showing the given time.
void drawSquareClock(QPainter &painter, const QRectF &square, QTime time)
{
    const qreal side = square.width();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(58, 36, 18));
    painter.drawRoundedRect(square, side * 0.08, side * 0.08);
    painter.setBrush(QColor(110, 74, 40));
    painter.drawRoundedRect(square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04),
                            side * 0.05, side * 0.05);
    const QRectF face = square.adjusted(side * 0.09, side * 0.09, -side * 0.09, -side * 0.09);
    painter.setBrush(QColor(250, 244, 222));
    painter.drawRect(face);

    const QPointF centre = face.center();
    const qreal radius = face.width() * 0.46;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(90, 90, 90), side * 0.015));
    painter.drawEllipse(centre, radius, radius);
    for (int hour = 0; hour < 12; ++hour) {
        const bool quarter = hour % 3 == 0;
        painter.setPen(
            QPen(black, quarter ? side * 0.04 : side * 0.022, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(onCircle(centre, radius * (quarter ? 0.74 : 0.8), hour * 30.0),
                         onCircle(centre, radius * 0.93, hour * 30.0));
    }
    const qreal minutes = time.minute() + time.second() / 60.0;
    drawHand(painter, centre, radius * 0.55, (time.hour() % 12 + minutes / 60.0) * 30.0,
             side * 0.05, black);
    drawHand(painter, centre, radius * 0.82, minutes * 6.0, side * 0.035, black);
    drawHand(painter, centre, radius * 0.86, time.second() * 6.0, side * 0.015, red);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(centre, side * 0.035, side * 0.035);
    painter.restore();
}

// An arrow from tail to head with a triangular point and two vanes.
void drawArrow(QPainter &painter, QPointF tail, QPointF head)
{
    const QLineF shaft(tail, head);
    const QPointF along = (head - tail) / shaft.length();
    const QPointF across(-along.y(), along.x());
    const QPolygonF point{head + along * 4, head - along * 14 + across * 8,
                          head - along * 14 - across * 8};
    const QColor outline(70, 45, 0);
    const QColor gold(236, 184, 32);
    painter.setPen(QPen(outline, 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tail + along * 4, head - along * 10);
    painter.setPen(QPen(outline, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(gold);
    painter.drawPolygon(point);
    painter.setPen(QPen(outline, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(QColor(200, 40, 30));
    for (const qreal side : {-1.0, 1.0})
        painter.drawPolygon(QPolygonF{tail + along * 5, tail + along * 15,
                                      tail + along * 11 + across * side * 6,
                                      tail + along * 1 + across * side * 6});
    painter.setPen(QPen(gold, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tail + along * 4, head - along * 11);
}

QImage drawEmblem()
{
    QImage image(104, 78, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawArrow(painter, QPointF(8, 72), QPointF(94, 8));
    drawArrow(painter, QPointF(96, 72), QPointF(10, 8));

    const QPointF centre(52, 45);
    const qreal radius = 26;
    // Crown and side button of the stopwatch.
    painter.setPen(QPen(black, 1.5));
    painter.setBrush(QColor(170, 170, 170));
    painter.drawRect(QRectF(47, 9, 10, 6));
    painter.drawRect(QRectF(49.5, 14, 5, 6));
    painter.save();
    painter.translate(centre);
    painter.rotate(45);
    painter.drawRect(QRectF(-3, -radius - 6, 6, 7));
    painter.restore();
    // Case, bezel and face.
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 190, 190));
    painter.drawEllipse(centre, radius - 3, radius - 3);
    painter.setBrush(white);
    painter.drawEllipse(centre, radius - 5, radius - 5);
    // The seconds run so far, as a red sector from twelve to the hand.
    const qreal handDegrees = 130;
    painter.setBrush(QColor(255, 120, 110));
    const qreal sector = radius - 8;
    painter.drawPie(QRectF(centre.x() - sector, centre.y() - sector, 2 * sector, 2 * sector),
                    90 * 16, qRound(-handDegrees * 16));
    for (int mark = 0; mark < 12; ++mark) {
        const bool quarter = mark % 3 == 0;
        painter.setPen(QPen(black, quarter ? 2.2 : 1.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(onCircle(centre, radius - (quarter ? 11 : 9), mark * 30.0),
                         onCircle(centre, radius - 5.5, mark * 30.0));
    }
    drawHand(painter, centre, radius - 8, handDegrees, 2.2, darkRed);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black);
    painter.drawEllipse(centre, 2.5, 2.5);
    return image;
}

QImage drawSplash()
{
    QImage image(419, 300, QImage::Format_RGB32);
    image.fill(darkGreen);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The maker's marks in the top corners.
    const QColor shadow(0, 48, 0);
    painter.setFont(dejaVu(QStringLiteral("DejaVu Sans"), true, false, 12));
    for (const auto &[colour, offset] : {std::pair(shadow, 1), std::pair(red, 0)}) {
        painter.setPen(colour);
        const QRectF top(6 + offset, 4 + offset, 407, 20);
        painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Kestrum"));
        painter.drawText(top, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Kestrum"));
    }

    painter.setPen(blue);
    painter.setFont(dejaVu(QStringLiteral("DejaVu Sans"), true, false, 18));
    painter.drawText(QRectF(0, 8, 419, 26), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Version " VORLENT_VERSION));

    // The maker's name with a dark shadow that lifts the red off the green.
    const QPainterPath maker =
        fittedText(QStringLiteral("Kestrum"), dejaVu(QStringLiteral("DejaVu Serif"), true, false),
                   QRectF(80, 42, 259, 56));
    painter.fillPath(maker.translated(3, 3), shadow);
    painter.fillPath(maker, red);

    painter.setPen(black);
    painter.setFont(dejaVu(QStringLiteral("DejaVu Serif"), false, true, 21));
    painter.drawText(QRectF(0, 108, 419, 30), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("proudly presents"));

    // The program's name between two clocks, all above the buttons' area.
    drawSquareClock(painter, QRectF(14, 152, 80, 80), QTime(10, 9, 36));
    drawSquareClock(painter, QRectF(325, 152, 80, 80), QTime(1, 52, 18));
    const QPainterPath name =
        fittedText(QStringLiteral("Vorlent"), dejaVu(QStringLiteral("DejaVu Serif"), true, false),
                   QRectF(104, 166, 211, 54));
    painter.fillPath(name.translated(3, 3), darkRed);
    painter.strokePath(name, QPen(darkRed, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(name, blue);
    painter.end();
    return image;
}

} // namespace

QImage programIconAt(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(darkCyan);
    QPainter painter(&image);
    // Without smoothing the small icon keeps to the palette's colours.
    painter.setRenderHint(QPainter::Antialiasing, size > 32);
    const qreal unit = size / 32.0;
    const QPainterPath letters =
        fittedText(QStringLiteral("KS"), dejaVu(QStringLiteral("DejaVu Sans"), true, false),
                   QRectF(2 * unit, 5 * unit, 27 * unit, 21 * unit));
    painter.fillPath(letters.translated(unit, unit), black);
    painter.fillPath(letters, red);
    return image;
}

namespace {

QImage drawStartButton()
{
    return drawButtonPicture(QStringLiteral("Start"), red, QColor(0, 198, 0), QColor(90, 0, 0));
}

QImage drawStopButton()
{
    return drawButtonPicture(QStringLiteral("Stop"), QColor(0, 128, 255), QColor(63, 63, 63),
                             QColor(150, 205, 255));
}

QImage drawIcon()
{
    return programIconAt(32);
}

struct Drawing
{
    const char *name;
    QImage (*draw)();
    QImage::Format format; // the format that draw() gives
};

// The pictures that the build draws ahead of time, by file name, in the order
// of DrawingIndex.
enum DrawingIndex { IconDrawing, StartDrawing, StopDrawing, EmblemDrawing, SplashDrawing };
constexpr Drawing drawings[] = {
    {"icon", drawIcon, QImage::Format_RGB32},
    {"start", drawStartButton, QImage::Format_RGB32},
    {"stop", drawStopButton, QImage::Format_RGB32},
    {"emblem", drawEmblem, QImage::Format_ARGB32_Premultiplied},
    {"splash", drawSplash, QImage::Format_RGB32},
};

// Drawing takes fonts and text shaping, which would cost every start some
// milliseconds and a megabyte; so the program loads the PNG files that the
// build drew with this same code, and draws only when they are missing.
QImage kept(DrawingIndex index)
{
    const Drawing &entry = drawings[index];
    // Reading as PNG only, without detection, keeps the reader from loading
    // every image format plugin to ask it about the file.
    QImageReader reader(programFile(programFolder(), QStringLiteral("\\pictures\\%1.png")
                                                         .arg(QLatin1String(entry.name))),
                        "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? entry.draw() : image.convertToFormat(entry.format);
}

} // namespace

QImage programIcon()
{
    static const QImage image = kept(IconDrawing);
    return image;
}

QImage startButtonPicture()
{
    static const QImage image = kept(StartDrawing);
    return image;
}

QImage stopButtonPicture()
{
    static const QImage image = kept(StopDrawing);
    return image;
}

QImage emblemPicture()
{
    static const QImage image = kept(EmblemDrawing);
    return image;
}

QImage splashPicture()
{
    static const QImage image = kept(SplashDrawing);
    return image;
}

bool writePictures(const QString &folder)
{
    for (const Drawing &entry : drawings) {
        const QString file = folder + u'/' + QLatin1String(entry.name) + QStringLiteral(".png");
        if (!entry.draw().save(file))
            return false;
    }
    return true;
}
