// The one-line boxes limit what the user enters to two characters, however
// it is entered; a text that the program sets (a stored value, a default
// spawn time) is kept whole, so a stored value is never cut behind the
// user's back.
#include "app/application.h"
#include "programfixture.h"
#include "windows/frmmain.h"
#include "windows/frmoptionsmenu.h"
#include "windows/onelinetextbox.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QtTest>

using Stored = QMap<QString, QString>;

class TestTypingLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init() { program = std::make_unique<ProgramFixture>(); }

    void cleanup() { program.reset(); }

    // Loading the options window shows the stored texts whole and writes back
    // exactly what it read.
    void loadWritesBackWhatItRead_data()
    {
        QTest::addColumn<Stored>("stored");

        QTest::newRow("three digits") << Stored{{"Alliesspw", "123"}, {"Axisspw", "4567"}};
        QTest::newRow("words") << Stored{{"Alliesspw", "twenty"}, {"Axisspw", "thirty five"}};
        QTest::newRow("blanks around") << Stored{{"Alliesspw", " 20 "}, {"Axisspw", "30"}};
    }

    void loadWritesBackWhatItRead()
    {
        QFETCH(Stored, stored);
        program->settings.store(stored);
        frmOptionsmenu *options = form<frmOptionsmenu>();
        QCOMPARE(options->txtAlliesSpawndef->text(), stored.value("Alliesspw"));
        QCOMPARE(options->txtAxisSpawndef->text(), stored.value("Axisspw"));
        QCOMPARE(program->settings.onDisk(), stored);
    }

    // A long default goes whole into the main window's spawn time box, and
    // from there to the countdown.
    void longDefaultReachesTheSpawnTimeBoxWhole()
    {
        program->settings.store({{"Axisspw", "120"}});
        frmMain *main = form<frmMain>();
        main->optAlliesTeam->click();
        QCOMPARE(main->txtNewSpawnTime->text(), QStringLiteral("120"));
        QCOMPARE(main->lblShowEnemySpawn->text(), QStringLiteral("120"));
        QCOMPARE(program->messages.texts(), QStringList{});
    }

    // Each box, with a text set by the program first (or none), then what the
    // user does:
    //   type:T     types T
    //   paste:T    pastes T from the clipboard (Ctrl+V)
    //   commit:T   an input method commits T
    //   backspace  deletes the character before the cursor
    //   selectall  selects the whole text (Ctrl+A)
    void userInputIsLimited_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("text");

        const QList<std::pair<QString, QString>> boxes{{"frmMain", "txtNewSpawnTime"},
                                                       {"frmOptionsmenu", "txtAlliesSpawndef"},
                                                       {"frmOptionsmenu", "txtAxisSpawndef"}};
        for (const auto &[window, box] : boxes) {
            const auto row = [&](const char *name, const char *set, const char *steps,
                                 const char *text) {
                QTest::addRow("%s: %s", qPrintable(box), name)
                    << window << box << QString(set) << QString(steps) << QString(text);
            };
            row("typing three characters", "", "type:123", "12");
            row("pasting five", "", "paste:12345", "12");
            row("pasting two after one", "", "type:1 paste:23", "12");
            row("an input method committing three", "", "commit:123", "12");
            row("a long text set by the program", "123", "", "123");
            row("typing into a long text", "123", "type:4", "123");
            row("pasting into a long text", "123", "paste:4", "123");
            row("deleting from a long text", "123", "backspace", "12");
            row("typing over a long text", "123", "selectall type:45", "45");
            row("pasting over a long text", "123", "selectall paste:4567", "45");
        }
    }

    void userInputIsLimited()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, set);
        QFETCH(QString, steps);
        QWidget *shown =
            window == u"frmMain" ? static_cast<QWidget *>(form<frmMain>()) : form<frmOptionsmenu>();
        auto *edit = shown->findChild<OneLineTextBox *>(box);
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), 2);
        edit->setText(set);
        QCOMPARE(edit->text(), set);
        shown->show();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        edit->setFocus();

        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            const QString text = step.section(u':', 1);
            if (step.startsWith(u"type:")) {
                QTest::keyClicks(edit, text);
            } else if (step.startsWith(u"paste:")) {
                QGuiApplication::clipboard()->setText(text);
                QTest::keySequence(edit, QKeySequence::Paste);
            } else if (step.startsWith(u"commit:")) {
                QInputMethodEvent event;
                event.setCommitString(text);
                QApplication::sendEvent(edit, &event);
            } else if (step == u"backspace") {
                QTest::keyClick(edit, Qt::Key_Backspace);
            } else if (step == u"selectall") {
                QTest::keySequence(edit, QKeySequence::SelectAll);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QTEST(edit->text(), "text");
    }

private:
    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestTypingLimit)
#include "tst_typinglimit.moc"
