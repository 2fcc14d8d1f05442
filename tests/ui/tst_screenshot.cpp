// The picture of the program that people see first: at the top of the README
// and in the AppStream data for software centres. It is the real main window,
// drawn on the offscreen platform, counting the Axis wave down for a player of
// the Allies, twelve seconds after Start. The test fails while
// docs/screenshot-main.png holds another picture; scripts/screenshots.sh
// writes it there anew.
#include "app/application.h"
#include "fakeclock.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmmain.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void mainWindowCounting()
    {
        ProgramFixture program;
        auto *main = program.windows.window<frmMain>();
        FakeClock clock;
        clock.drive(main->SpawnTimer);
        program.windows.show<frmMain>();

        main->optAlliesTeam->click();
        main->txtNewSpawnTime->setText(QStringLiteral("30"));
        main->cmdStart->click();
        for (int tick = 0; tick < 12; ++tick)
            clock.advance(1000ms);
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("18"));
        QVERIFY(main->SpawnTimer->isEnabled());

        const QString saved = saveRender(main, QStringLiteral("screenshot-main"));
        QVERIFY(!saved.isEmpty());
        QCOMPARE(QImage(saved).size(), main->size());
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
