#pragma once

#include "settings/overlaysettings.h"
#include "windows/windowregistry.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <utility>

class Countdown;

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
    bool isDimmed() const { return !m_running; }
    const QString &detailsLine() const { return m_details; }
    bool drawsBox() const { return m_box; }

protected:
    // Reads the overlay's settings and follows the main window's countdown.
    void formLoad() override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCount(const QString &count);
    void setRunning(bool running);
    void refreshDetails();
    void checkCompositor();
    void layOut();
    QImage draw(const QString &text, bool dimmed) const;

    Countdown *m_countdown = nullptr;
    OverlaySettings m_settings;
    QString m_count;
    bool m_running = false;
    QString m_map; // of the last preset applied
    QString m_details;
    bool m_box = true;
    // The widest count shown so far: the window grows for a wider one and
    // keeps that width, so it is not resized every second.
    int m_countWidth = 0;
    // What was drawn for each count and dimming, since a match repaints the
    // same few texts every second; dropped when anything else changes.
    QHash<std::pair<QString, bool>, QImage> m_kept;
};
