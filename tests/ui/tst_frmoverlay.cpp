// The countdown over games as a window of its own, on the offscreen platform
// with the main window and the recording fakes. It follows the main window's
// countdown; here there is no compositing manager, so it draws its opaque box.
// Whether it is offered at all is the main window's question: the offscreen
// platform has no X11 stacking, so the menu item is off here.

#include "app/application.h"
#include "platform/overlaysupport.h"
#include "programfixture.h"
#include "renders.h"
#include "stderrcapture.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoverlay.h"
#include "windowscript.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

namespace {

// The colours of a picture, counted by kind: the digits' white, the dimmed
// digits' grey (their white at 60 % over the black outline, about 153), the outline's
// black and the box's dark grey.
struct Colours
{
    int white = 0;
    int grey = 0;
    int black = 0;
    int box = 0;
};

Colours coloursOf(const QImage &picture)
{
    Colours colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (pixel == qRgb(255, 255, 255))
                ++colours.white;
            else if (qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) &&
                     qRed(pixel) >= 145 && qRed(pixel) <= 160)
                ++colours.grey;
            else if (pixel == qRgb(0, 0, 0))
                ++colours.black;
            else if (pixel == qRgb(24, 24, 24))
                ++colours.box;
        }
    }
    return colours;
}

} // namespace

class TestFrmOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        windowScript = std::make_unique<WindowScript>(program->windows);
        main = windowScript->main();
    }

    void cleanup() { program.reset(); }

    // Each row runs a script; from the moment the overlay is loaded, it shows
    // after every step what the main window's label shows, dimmed exactly
    // while the countdown is stopped.
    //   allies axis   choose the team       set:T   put T in the spawn time box
    //   start stop reset                    tick    one second passes
    //   overlay       load and show it      reload  unload it and show it anew
    void followsTheCountdown_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("dimmed");

        QTest::newRow("shown before a time is set") << "overlay allies set:5 start tick tick"
                                                    << "3" << false;
        QTest::newRow("the spawn reloads the period") << "overlay axis set:2 start tick tick tick"
                                                      << "1" << false;
        QTest::newRow("stopped, dimmed") << "overlay allies set:9 start tick stop"
                                         << "8" << true;
        QTest::newRow("reset while stopped") << "overlay allies set:9 start tick stop reset"
                                             << "9" << true;
        QTest::newRow("start without a team") << "overlay set:9 start"
                                              << "9" << true;
        QTest::newRow("shown while counting") << "allies set:7 start tick overlay tick"
                                              << "5" << false;
        QTest::newRow("shown anew while counting") << "overlay allies set:7 start tick reload tick"
                                                   << "5" << false;
        QTest::newRow("below zero") << "overlay allies set:0 start tick tick"
                                    << "-2" << false;
    }

    void followsTheCountdown()
    {
        QFETCH(QString, script);
        frmOverlay *overlay = nullptr;
        for (const QString &step : script.split(u' ')) {
            if (step == u"overlay" || step == u"reload") {
                if (step == u"reload")
                    program->windows.unload<frmOverlay>();
                program->windows.show(WindowId::Overlay);
                overlay = program->windows.loadedWindow<frmOverlay>();
                QVERIFY(overlay && overlay->isVisible());
            } else {
                QVERIFY(windowScript->run(step));
            }
            if (overlay) {
                QCOMPARE(overlay->count(), main->lblShowEnemySpawn->text());
                QCOMPARE(overlay->isDimmed(), !main->SpawnTimer->isEnabled());
            }
        }
        QTEST(overlay->count(), "count");
        QTEST(overlay->isDimmed(), "dimmed");
    }

    // The line under the digits names the enemy, whose wave is counted, and
    // the map of the last preset applied, by the chooser or the rotation key.
    //   overlay       load and show it, with the line on or off as stored
    //   preset:TEXT   the chooser's text, with _ for blanks
    //   unloadchooser the chooser is closed
    void detailsLine_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("line");

        const QString oasis = QStringLiteral("preset:Oasis_allies_20_axis_30");
        QTest::newRow("off") << false << "overlay allies " + oasis << "";
        QTest::newRow("nothing chosen yet") << true << "overlay"
                                            << "";
        QTest::newRow("Allies count the Axis wave") << true << "overlay allies"
                                                    << "Axis spawn";
        QTest::newRow("Axis count the Allies wave") << true << "axis overlay"
                                                    << "Allies spawn";
        QTest::newRow("a preset without a team") << true << "overlay " + oasis << "Oasis";
        QTest::newRow("team and preset")
            << true << "overlay allies " + oasis << "Axis spawn \u00b7 Oasis";
        QTest::newRow("the team switches") << true << "overlay allies " + oasis + " axis"
                                           << "Allies spawn \u00b7 Oasis";
        QTest::newRow("the next preset")
            << true << "overlay allies " + oasis + " preset:Kharkov_allies_15_axis_20"
            << "Axis spawn \u00b7 Kharkov";
        QTest::newRow("a text being typed is no preset")
            << true << "overlay allies " + oasis + " preset:Khar"
            << "Axis spawn \u00b7 Oasis";
        QTest::newRow("a preset applied before the overlay loads")
            << true << "allies " + oasis + " overlay"
            << "Axis spawn \u00b7 Oasis";
        QTest::newRow("the chooser closed before the overlay loads")
            << true << "allies " + oasis + " unloadchooser overlay"
            << "Axis spawn \u00b7 Oasis";
        QTest::newRow("the chooser closed, then the team switches")
            << true << "overlay allies " + oasis + " unloadchooser axis"
            << "Allies spawn \u00b7 Oasis";
    }

    void detailsLine()
    {
        QFETCH(bool, details);
        QFETCH(QString, script);
        program->settings.store({{"Details", details ? "1" : "0"}}, QStringLiteral("Overlay"));
        for (const QString &step : script.split(u' ')) {
            if (step == u"overlay")
                program->windows.show(WindowId::Overlay);
            else if (step.startsWith(u"preset:"))
                form<frmMapchoose>()->cbbChooseMap->setEditText(step.mid(7).replace(u'_', u' '));
            else if (step == u"unloadchooser")
                program->windows.unload<frmMapchoose>();
            else
                QVERIFY(windowScript->run(step));
        }
        const frmOverlay *overlay = program->windows.loadedWindow<frmOverlay>();
        QTEST(overlay->detailsLine(), "line");
        if (!overlay->detailsLine().isEmpty())
            saveRender(program->windows.loadedWindow<frmOverlay>(),
                       QStringLiteral("overlay-details"));
    }

    // At the chosen corner or edge of the screen, a margin away from its
    // edges, and as large as chosen.
    void placement_data()
    {
        QTest::addColumn<QString>("corner");
        QTest::addColumn<Qt::Edges>("edges");
        QTest::newRow("top left") << "TopLeft" << (Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top middle") << "Top" << Qt::Edges(Qt::TopEdge);
        QTest::newRow("top right") << "TopRight" << (Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("bottom left") << "BottomLeft" << (Qt::BottomEdge | Qt::LeftEdge);
        QTest::newRow("bottom middle") << "Bottom" << Qt::Edges(Qt::BottomEdge);
        QTest::newRow("bottom right") << "BottomRight" << (Qt::BottomEdge | Qt::RightEdge);
    }

    void placement()
    {
        QFETCH(QString, corner);
        QFETCH(Qt::Edges, edges);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        constexpr int margin = 24;
        QVERIFY(windowScript->run(QStringLiteral("allies set:25 start")));
        QSize previous;
        for (const char *size : {"Small", "Medium", "Large"}) {
            program->settings.store({{"Corner", corner}, {"Size", size}},
                                    QStringLiteral("Overlay"));
            program->windows.unload<frmOverlay>();
            program->windows.show(WindowId::Overlay);
            const QRect at = program->windows.loadedWindow<frmOverlay>()->geometry();
            QVERIFY2(screen.contains(at), size);
            QCOMPARE(at.top() == screen.top() + margin, bool(edges & Qt::TopEdge));
            QCOMPARE(at.bottom() == screen.bottom() - margin, bool(edges & Qt::BottomEdge));
            QCOMPARE(at.left() == screen.left() + margin, bool(edges & Qt::LeftEdge));
            QCOMPARE(at.right() == screen.right() - margin, bool(edges & Qt::RightEdge));
            if (!(edges & (Qt::LeftEdge | Qt::RightEdge)))
                QVERIFY(qAbs(at.center().x() - screen.center().x()) <= 1);
            QVERIFY2(at.width() > previous.width() && at.height() > previous.height(), size);
            previous = at.size();
            saveRender(program->windows.loadedWindow<frmOverlay>(),
                       QStringLiteral("overlay-%1-%2").arg(corner, size));
        }
    }

    // Without a compositing manager the digits stand on an opaque box:
    // white with a black outline while counting, grey while stopped, a dash
    // while no time is set. A count wider than any before widens the window
    // once; it keeps that width.
    void looks()
    {
        program->windows.show(WindowId::Overlay);
        auto *overlay = program->windows.loadedWindow<frmOverlay>();
        QVERIFY(overlay->drawsBox());

        const QImage noTime = overlay->grab().toImage();
        QVERIFY(windowScript->run(QStringLiteral("allies set:12 start")));
        const QImage counting = overlay->grab().toImage();
        QVERIFY(windowScript->run(QStringLiteral("stop")));
        const QImage stopped = overlay->grab().toImage();
        saveRender(overlay, QStringLiteral("overlay-stopped"));
        QVERIFY(windowScript->run(QStringLiteral("start")));
        saveRender(overlay, QStringLiteral("overlay-counting"));

        const Colours bright = coloursOf(counting);
        QVERIFY(bright.white > 100 && bright.black > 100 && bright.box > 100);
        QVERIFY(bright.grey < bright.white / 10);
        const Colours dimmed = coloursOf(stopped);
        QVERIFY(dimmed.grey > 100 && dimmed.black > 100);
        QCOMPARE(dimmed.white, 0);
        const Colours dash = coloursOf(noTime);
        QVERIFY(dash.grey > 0 && dash.grey < dimmed.grey);

        const int width = overlay->width();
        QVERIFY(windowScript->run(
            QStringLiteral("set:0 reset tick tick tick tick tick tick tick tick tick tick")));
        QCOMPARE(overlay->count(), QStringLiteral("-10"));
        QVERIFY(overlay->width() > width);
        const int widened = overlay->width();
        QVERIFY(windowScript->run(QStringLiteral("set:5 reset tick")));
        QCOMPARE(overlay->width(), widened);
    }

    // No X11 stacking here: the menu item and its layout submenu are
    // disabled and say why; a stored "on" neither shows the overlay nor is
    // overwritten, and it is said once on standard error, as is the hotkey's
    // toggle, which changes nothing.
    void unavailableWithoutX11()
    {
        if (overlayUnavailableReason().isEmpty())
            QSKIP("the countdown over games is available on this platform (Windows)");
        program.reset();
        program = std::make_unique<ProgramFixture>();
        program->settings.store({{"Shown", "1"}}, QStringLiteral("Overlay"));
        StderrCapture capture;
        main = form<frmMain>();
        main->toggleOverlay();
        main->toggleOverlay();
        const QStringList lines = capture.lines();

        QCOMPARE(main->mnuOverlay->text(), QStringLiteral("Show countdown over games"));
        QVERIFY(!main->mnuOverlay->isEnabled() && !main->mnuOverlay->isChecked());
        QVERIFY(!main->mnuOverlayLayout->menuAction()->isEnabled());
        QCOMPARE(main->mnuOverlay->toolTip(), QStringLiteral("It needs an X11 desktop."));
        QVERIFY(main->mnuOptions->toolTipsVisible());
        QVERIFY(!program->windows.isLoaded(WindowId::Overlay));
        QCOMPARE(lines, QStringList{QStringLiteral(
                            "Vorlent: the countdown over games is off. It needs an X11 desktop.")});
        QCOMPARE(program->settings.onDisk(QStringLiteral("Overlay")),
                 (QMap<QString, QString>{{"Shown", "1"}}));
    }

private:
    std::unique_ptr<ProgramFixture> program;
    std::unique_ptr<WindowScript> windowScript;
    frmMain *main = nullptr;
};

QTEST_MAIN(TestFrmOverlay)
#include "tst_frmoverlay.moc"
