#pragma once

#include "settings/overlaysettings.h"
#include "windows/windowregistry.h"

#include <QHash>
#include <QImage>
#include <QWidget>

class Countdown;
class MatchSetup;

// The countdown over games: the main window's count in large outlined digits
// at a corner or edge of the screen, above a full-screen game. It keeps no
// count of its own: it shows what the main window's Countdown tells, at the
// same moment as the main window's label, bright while counting and dimmed
// while stopped (a dash when no time is set).
//
// It never gets in the game's way: an override-redirect window, so no window
// manager stacks a focused full-screen window above it; an empty input shape,
// so every click goes to the window below; and it never takes the focus or
// the keyboard. Where a compositing manager runs, only the digits show;
// without one, transparent parts would show black, so it draws a small
// opaque box instead. Its place, size and details line come from the store
// when it loads.
class frmOverlay : public QWidget, public Form
{
    Q_OBJECT

public:
    frmOverlay();

    // What it shows: the count as the main window shows it, whether dimmed,
    // the details line (empty when off or unknown) and whether it draws the
    // opaque box.
    const QString &count() const { return m_count; }
    bool isDimmed() const;
    const QString &detailsLine() const { return m_details; }
    bool drawsBox() const { return m_box; }

protected:
    // Reads the overlay's settings and follows the main window's countdown
    // and its team and preset.
    void formLoad() override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A text drawn once, as the parts that every repaint puts together: its
    // silhouette (the glyphs widened by the outline, black) and its fill,
    // placed against the start of its baseline.
    struct OutlinedText
    {
        QImage silhouette;
        QImage fill;
        QPoint offset;
        int advance = 0;
    };

    static OutlinedText outlined(const QFont &font, const QString &text, int outline, qreal ratio);

    void showCount(const QString &count);
    void refreshDetails();
    void checkCompositor();
    void layOut();
    const OutlinedText &glyph(QChar character);
    int countAdvance(const QString &text);

    Countdown *m_countdown = nullptr;
    MatchSetup *m_setup = nullptr;
    OverlaySettings m_settings;
    QString m_count;
    QString m_details;
    bool m_box = true;
    // The widest count shown so far: the window grows for a wider one and
    // keeps that width, so it is not resized every second.
    int m_countWidth = 0;
    // Where the lines go, from layOut().
    int m_padding = 0;
    int m_baseline = 0;
    int m_detailsBaseline = 0;
    // Laying out and outlining text takes milliseconds, and a match repaints
    // every second: each character of the count (digits and a minus sign) is
    // outlined once per size, the details line once per text, and a repaint
    // only copies them.
    QHash<QChar, OutlinedText> m_glyphs;
    OutlinedText m_detailsText;
};
