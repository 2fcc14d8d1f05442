#include "frmoverlay.h"

#include "countdown/countdown.h"
#include "platform/overlaysupport.h"
#include "presets/matchsetup.h"
#include "windows/frmmain.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>

namespace {

// From the screen's edges, in pixels.
constexpr int screenMargin = 24;
const QColor fillColour(255, 255, 255);
// Stopped, the white fill shows at this opacity over the black silhouette:
// grey digits.
constexpr qreal dimmedFillOpacity = 0.6;
const QColor outlineColour(0, 0, 0);
const QColor boxColour(24, 24, 24);

int digitsPixelSize(OverlaySize size)
{
    switch (size) {
    case OverlaySize::Small:
        return 36;
    case OverlaySize::Medium:
        return 60;
    case OverlaySize::Large:
        return 100;
    }
    Q_UNREACHABLE();
}

QFont overlayFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// The fonts and spacing of one size; all lengths in pixels.
struct Metrics
{
    explicit Metrics(OverlaySize size)
        : digits(overlayFont(digitsPixelSize(size))),
          details(overlayFont(std::max(12, digitsPixelSize(size) / 3))),
          outline(std::max(2, digitsPixelSize(size) / 12)),
          padding(outline + digitsPixelSize(size) / 8)
    {}

    QFont digits;
    QFont details;
    int outline;
    int padding;
};

Qt::Alignment horizontalAlignment(OverlayCorner corner)
{
    switch (corner) {
    case OverlayCorner::TopLeft:
    case OverlayCorner::BottomLeft:
        return Qt::AlignLeft;
    case OverlayCorner::Top:
    case OverlayCorner::Bottom:
        return Qt::AlignHCenter;
    case OverlayCorner::TopRight:
    case OverlayCorner::BottomRight:
        return Qt::AlignRight;
    }
    Q_UNREACHABLE();
}

bool atBottom(OverlayCorner corner)
{
    return corner == OverlayCorner::BottomLeft || corner == OverlayCorner::Bottom ||
           corner == OverlayCorner::BottomRight;
}

// Where a line of the given width starts, aligned inside the window's width.
int lineStart(Qt::Alignment alignment, int windowWidth, int padding, int width)
{
    if (alignment & Qt::AlignLeft)
        return padding;
    if (alignment & Qt::AlignRight)
        return windowWidth - padding - width;
    return (windowWidth - width) / 2;
}

QString enemyOf(Team team)
{
    switch (team) {
    case Team::None:
        return {};
    case Team::Allies:
        return QStringLiteral("Axis");
    case Team::Axis:
        return QStringLiteral("Allies");
    }
    Q_UNREACHABLE();
}

QString shownText(const QString &count)
{
    return count.isEmpty() ? QStringLiteral("\u2013") : count;
}

} // namespace

frmOverlay::frmOverlay()
{
    setWindowTitle(QStringLiteral("Vorlent - Countdown over games"));
    // Override-redirect (no window manager restacks it below a full-screen
    // window), clicks pass through, and neither showing it nor clicking at
    // it takes the focus from the game.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                   Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
}

void frmOverlay::formLoad()
{
    // Read first: referring to the main window may load it, and its load may
    // show this window already.
    m_settings = ReadOverlaySettings();
    layOut();
    frmMain *main = form<frmMain>();
    m_countdown = main->countdown();
    connect(m_countdown, &Countdown::countChanged, this, &frmOverlay::showCount);
    connect(m_countdown, &Countdown::started, this, [this] {
        // A compositing manager may have come or gone since the overlay was
        // shown; the Start press is a moment that costs no extra wake-up.
        checkCompositor();
        update();
    });
    connect(m_countdown, &Countdown::stopped, this, qOverload<>(&QWidget::update));
    m_setup = main->setup();
    connect(m_setup, &MatchSetup::teamChanged, this, &frmOverlay::refreshDetails);
    connect(m_setup, &MatchSetup::presetApplied, this, &frmOverlay::refreshDetails);
    refreshDetails();
    showCount(m_countdown->count());
}

void frmOverlay::showEvent(QShowEvent *event)
{
    keepOverlayWindowAside(windowHandle());
    checkCompositor();
    QWidget::showEvent(event);
}

void frmOverlay::paintEvent(QPaintEvent *)
{
    const Qt::Alignment alignment = horizontalAlignment(m_settings.corner);
    const QString text = shownText(m_count);
    const int countStart = lineStart(alignment, width(), m_padding, countAdvance(text));
    const int detailsStart = lineStart(alignment, width(), m_padding, m_detailsText.advance);

    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), m_box ? boxColour : Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Every silhouette first, then every fill: an outline never covers the
    // fill of the glyph beside it.
    for (const bool fills : {false, true}) {
        if (fills && isDimmed())
            painter.setOpacity(dimmedFillOpacity);
        const auto put = [&](const OutlinedText &part, int x, int y) {
            painter.drawImage(QPoint(x, y) + part.offset, fills ? part.fill : part.silhouette);
        };
        int x = countStart;
        for (const QChar character : text) {
            const OutlinedText &part = glyph(character);
            put(part, x, m_baseline);
            x += part.advance;
        }
        if (!m_details.isEmpty())
            put(m_detailsText, detailsStart, m_detailsBaseline);
    }
}

const frmOverlay::OutlinedText &frmOverlay::glyph(QChar character)
{
    auto found = m_glyphs.constFind(character);
    if (found == m_glyphs.cend()) {
        const Metrics metrics(m_settings.size);
        found = m_glyphs.insert(character, outlined(metrics.digits, QString(character),
                                                    metrics.outline, devicePixelRatioF()));
    }
    return *found;
}

int frmOverlay::countAdvance(const QString &text)
{
    int advance = 0;
    for (const QChar character : text)
        advance += glyph(character).advance;
    return advance;
}

void frmOverlay::showCount(const QString &count)
{
    m_count = count;
    if (countAdvance(shownText(count)) > m_countWidth)
        layOut();
    update();
}

bool frmOverlay::isDimmed() const
{
    return !m_countdown || !m_countdown->isRunning();
}

// The enemy team, whose wave is counted, and the map of the last preset
// applied: "Axis spawn · Oasis".
void frmOverlay::refreshDetails()
{
    QString details;
    if (m_settings.details && m_setup) {
        const QString enemy = enemyOf(m_setup->team());
        QStringList parts;
        if (!enemy.isEmpty())
            parts << enemy + QStringLiteral(" spawn");
        if (!m_setup->map().isEmpty())
            parts << m_setup->map();
        details = parts.join(QStringLiteral(" \u00b7 "));
    }
    if (details == m_details)
        return;
    m_details = details;
    const Metrics metrics(m_settings.size);
    m_detailsText = m_details.isEmpty()
                        ? OutlinedText()
                        : outlined(metrics.details, m_details, std::max(1, metrics.outline / 2),
                                   devicePixelRatioF());
    layOut();
    update();
}

void frmOverlay::checkCompositor()
{
    const bool box = !compositorRunning();
    if (box == m_box)
        return;
    m_box = box;
    update();
}

// The window just fits the widest count so far and the details line, at its
// corner or edge of the primary screen, where full-screen games run.
void frmOverlay::layOut()
{
    const Metrics metrics(m_settings.size);
    // Every character that the count shows is outlined now, not at its first
    // tick: outlining takes milliseconds and spreads over Qt's thread pool,
    // which would wake up while counting.
    for (const QChar character : QStringLiteral("0123456789\u2013"))
        glyph(character);
    m_countWidth = std::max(
        {m_countWidth, countAdvance(QStringLiteral("88")), countAdvance(shownText(m_count))});
    // The digits have no descent; the details line starts below their
    // outline.
    m_padding = metrics.padding;
    m_baseline = metrics.padding + QFontMetrics(metrics.digits).capHeight();
    m_detailsBaseline =
        m_baseline + metrics.outline + metrics.padding / 2 + QFontMetrics(metrics.details).ascent();
    int contentWidth = m_countWidth;
    int contentHeight = m_baseline - metrics.padding;
    if (!m_details.isEmpty()) {
        contentWidth = std::max(contentWidth, m_detailsText.advance);
        contentHeight =
            m_detailsBaseline + QFontMetrics(metrics.details).descent() - metrics.padding;
    }
    const QSize windowSize(contentWidth + 2 * metrics.padding, contentHeight + 2 * metrics.padding);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(), windowSize);
    const Qt::Alignment alignment = horizontalAlignment(m_settings.corner);
    int x = area.center().x() + 1 - windowSize.width() / 2;
    if (alignment & Qt::AlignLeft)
        x = area.left() + screenMargin;
    else if (alignment & Qt::AlignRight)
        x = area.right() + 1 - screenMargin - windowSize.width();
    const int y = atBottom(m_settings.corner)
                      ? area.bottom() + 1 - screenMargin - windowSize.height()
                      : area.top() + screenMargin;
    setGeometry(QRect(QPoint(x, y), windowSize));
}

// The text as one path, outlined: the silhouette is the path widened by the
// outline on every side, so that the fill reads on any background.
frmOverlay::OutlinedText frmOverlay::outlined(const QFont &font, const QString &text, int outline,
                                              qreal ratio)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRect bounds =
        path.boundingRect().toAlignedRect().adjusted(-outline, -outline, outline, outline);
    const auto picture = [&](QImage::Format format, auto paint) {
        QImage image(bounds.size() * ratio, format);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        paint(painter);
        return image;
    };
    OutlinedText result;
    // The silhouette is black: an alpha channel alone holds it.
    result.silhouette = picture(QImage::Format_Alpha8, [&](QPainter &painter) {
        painter.strokePath(
            path, QPen(outlineColour, 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, outlineColour);
    });
    result.fill = picture(QImage::Format_ARGB32_Premultiplied,
                          [&](QPainter &painter) { painter.fillPath(path, fillColour); });
    result.offset = bounds.topLeft();
    result.advance = QFontMetrics(font).horizontalAdvance(text);
    return result;
}
