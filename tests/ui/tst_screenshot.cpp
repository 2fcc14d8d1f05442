// The picture of the program that people see first: at the top of the README
// and in the AppStream data for software centres. It is the real main window,
// drawn on the offscreen platform, counting the Axis wave down for a player of
// the Allies, twelve seconds after Start. scripts/screenshots.sh writes it
// into docs/.
#include "app/application.h"
#include "platform/deadlinetimer.h"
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
        std::chrono::nanoseconds now{};
        main->SpawnTimer->setClock([&now] { return now; });
        program.windows.show<frmMain>();

        main->optAlliesTeam->click();
        main->txtNewSpawnTime->setText(QStringLiteral("30"));
        main->cmdStart->click();
        for (int tick = 0; tick < 12; ++tick) {
            now += 1000ms;
            main->SpawnTimer->handleDeadline();
        }
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("18"));
        QVERIFY(main->SpawnTimer->isEnabled());

        const QString saved = saveRender(main, QStringLiteral("screenshot-main"));
        QVERIFY(!saved.isEmpty());
        QCOMPARE(QImage(saved).size(), main->size());
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
