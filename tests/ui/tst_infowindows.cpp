#include "app/application.h"
#include "programfixture.h"
#include "platform/programfolder.h"
#include "renders.h"
#include "windows/frmabout.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhowtouse.h"
#include "windows/frmmain.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The most memory that the process has held at once, in KiB.
long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestInfoWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        program = std::make_unique<ProgramFixture>();
        main = form<frmMain>();
        program->windows.show<frmMain>();
    }

    void cleanup()
    {
        program.reset();
    }

    // The form's values are tested by tst_designvalues; the border is the
    // window's own: fixed, without minimize and maximize buttons.
    void designValues_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("frmHotkeyInfo") << "frmHotkeyInfo";
        QTest::newRow("frmHowToUse") << "frmHowToUse";
        QTest::newRow("frmAbout") << "frmAbout";
    }

    void designValues()
    {
        QFETCH(QString, window);
        QWidget *shown = open(window);
        QVERIFY(shown->isVisible());
        QVERIFY(!(shown->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(shown->windowFlags() & Qt::WindowCloseButtonHint);
    }

    // The box has the focus when the viewer opens; it is locked, so typing
    // changes nothing, and Tab moves on to "Exit".
    void viewerBoxIsLockedAndHasTheFocus()
    {
        for (const QString &name :
             {QStringLiteral("frmHotkeyInfo"), QStringLiteral("frmHowToUse")}) {
            QWidget *viewer = open(name);
            auto *box = viewer->findChild<TextBox *>();
            QCOMPARE(viewer->focusWidget(), box);
            QVERIFY(QTest::qWaitForWindowActive(viewer));
            const QString text = box->text();
            QTest::keyClicks(box, QStringLiteral("typed"));
            QTest::keyClick(box, Qt::Key_Delete);
            QCOMPARE(box->text(), text);
            QTest::keyClick(box, Qt::Key_Tab);
            QCOMPARE(viewer->focusWidget(), viewer->findChild<QWidget *>("cmdExit"));
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        }
    }

    // The loader over byte fixtures: the box's text, and the paragraphs that
    // the box shows (one per line, and the empty one after the last CR LF).
    void textLoader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paragraphs");

        QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree\r\n") << "one\r\ntwo\r\nthree\r\n"
                               << 4;
        QTest::newRow("lone CR") << QByteArray("one\rtwo\rthree\r") << "one\r\ntwo\r\nthree\r\n"
                                 << 4;
        QTest::newRow("lone LF stays in its line")
            << QByteArray("one\ntwo\nthree\n") << "one\ntwo\nthree\n\r\n"
            << 2;
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb\r\n") << "a\r\n\r\nb\r\n" << 4;
        QTest::newRow("no final line end") << QByteArray("one\r\ntwo") << "one\r\ntwo\r\n" << 3;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << "\r\n\r\n" << 3;
        QTest::newRow("empty file") << QByteArray() << "" << 1;
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\n") << "café €\r\n" << 2;
        QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbfhi\r\n") << "hi\r\n" << 2;
        QTest::newRow("Windows-1252")
            << QByteArray("caf\xe9 \x80\r\nna\xefve") << "café €\r\nnaïve\r\n"
            << 3;
        QTest::newRow("Windows-1252, an accented letter last")
            << QByteArray("caf\xe9") << "café\r\n"
            << 2;
        // A file cut off while it was written: the readable part, and a mark
        // where the cut fell.
        QTest::newRow("UTF-8 cut off inside its last character")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac\r\nna\xc3") << "café €\r\nna\uFFFD\r\n"
            << 3;
        QTest::newRow("UTF-8 cut off inside a four-byte character")
            << QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98") << "été \uFFFD\r\n"
            << 2;
    }

    void textLoader()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFixture(bytes);
        auto *box = form<frmHotkeyInfo>()->txtHotkeyInfo;
        box->setText(QStringLiteral("left over\r\n"));
        box->loadTextFile(path);
        QTEST(box->text(), "text");
        QTEST(box->document()->blockCount(), "paragraphs");
    }

    void unreadableFileLeavesANote_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << folder.filePath("missing.txt");
        QTest::newRow("a folder") << folder.path();
    }

    void unreadableFileLeavesANote()
    {
        QFETCH(QString, path);
        auto *box = form<frmHotkeyInfo>()->txtHotkeyInfo;
        box->setText(QStringLiteral("left over\r\n"));
        box->loadTextFile(path);
        QCOMPARE(box->text(), QStringLiteral("Could not read \"%1\".").arg(path));
    }

    // Opening a named pipe waits for a writer, so a viewer that opened one
    // would hang. Should it wait, a writer comes after a while and goes at
    // once, and the viewer reads an empty file instead of leaving its note.
    void namedPipeLeavesANote()
    {
        const QString path = folder.filePath(QStringLiteral("pipe.txt"));
        const QByteArray name = QFile::encodeName(path);
        QFile::remove(path);
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        std::jthread writer([name](std::stop_token stop) {
            for (int wait = 0; wait < 100 && !stop.stop_requested(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close(fd);
        });
        auto *box = form<frmHotkeyInfo>()->txtHotkeyInfo;
        box->loadTextFile(path);
        writer.request_stop();
        QCOMPARE(box->text(), QStringLiteral("Could not read \"%1\".").arg(path));
    }

    // Files far bigger than anything a viewer needs: the box shows the first
    // MiB of the file, a line of it that is too long to lay out at once in
    // paragraphs of a bounded length, and a last line that says the file goes
    // on. The read holds no more of the file than that.
    void hugeFileShowsItsBeginning_data()
    {
        QTest::addColumn<QByteArray>("head"); // the file's first bytes
        QTest::addColumn<qint64>("size");     // up to which a hole of zero bytes follows
        QTest::addColumn<QString>("shown");   // the box's text without its line ends
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("paragraphs"); // when it matters

        QTest::newRow("sparse file of 512 MiB")
            << QByteArray("Hotkeys\r\n") << 512 * MiB << "Hotkeys" + QString(MiB - 9, QChar(0))
            << true << -1;
        QTest::newRow("one line of 1 MiB of zero bytes")
            << QByteArray() << MiB << QString(MiB, QChar(0)) << false << -1;
        QTest::newRow("one line of 1 MiB of one letter")
            << QByteArray(MiB, 'x') << MiB << QString(MiB, u'x') << false << -1;
        QTest::newRow("one line of 3 MiB of one letter")
            << QByteArray(3 * MiB, 'x') << 3 * MiB << QString(MiB, u'x') << true << -1;
        // The first MiB ends after the first of the euro sign's three bytes:
        // the text is still UTF-8, and the cut character is left out.
        QTest::newRow("UTF-8, cut inside a character")
            << "caf\xc3\xa9" + QByteArray(MiB - 6, 'a') + "\xe2\x82\xac" << MiB + 2
            << QStringLiteral("café") + QString(MiB - 6, u'a') << true << -1;
        // Half a million empty lines, far more than the box shows: each line
        // takes it time to set up.
        QTest::newRow("1 MiB of line ends") << QByteArray("\r\n").repeated(MiB / 2) << MiB
                                            << QString() << true << TextBox::MostLines + 2;
    }

    void hugeFileShowsItsBeginning()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        QFETCH(int, paragraphs);
        const QString path = writeFixture(head);
        QVERIFY(QFile::resize(path, size));
        QWidget *viewer = open(QStringLiteral("frmHotkeyInfo"));
        auto *box = viewer->findChild<TextBox *>();
        const long memoryBefore = peakMemoryKiB();

        box->loadTextFile(path);
        // Lays out and draws what the box shows, as the screen would.
        if (QTest::currentDataTag() == QByteArray("sparse file of 512 MiB"))
            QVERIFY(!saveRender(viewer, QStringLiteral("frmHotkeyInfo-cut")).isEmpty());
        else
            QVERIFY(!viewer->grab().isNull());

        QString text = box->text();
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QString note = QStringLiteral("… (the file is longer; only its beginning is shown)");
        QCOMPARE(text.endsWith(note + QStringLiteral("\r\n")), cut);
        QCOMPARE(text.remove(QStringLiteral("\r\n")), cut ? shown + note : shown);
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            QVERIFY2(
                block.length() - 1 <= TextBox::LongestParagraph,
                qPrintable(QStringLiteral("a paragraph of %1 characters").arg(block.length() - 1)));
        if (paragraphs >= 0)
            QCOMPARE(box->document()->blockCount(), paragraphs);
        // Reading the sparse file whole would take 512 MiB and more.
        QVERIFY2(peakMemoryKiB() - memoryBefore < 128 * 1024,
                 qPrintable(QStringLiteral("the process took %1 MiB more at its peak")
                                .arg((peakMemoryKiB() - memoryBefore) / 1024)));
    }

    void reloadShowsTheFilesCurrentContent()
    {
        const QString path = writeFixture("first\r\n");
        auto *box = form<frmHowToUse>()->txtInfo;
        box->loadTextFile(path);
        writeFixture("second\r\n");
        box->loadTextFile(path);
        QCOMPARE(box->text(), QStringLiteral("second\r\n"));
    }

    // Each opener shows its viewer with the file of the program folder, and a
    // second opening shows the text once, not twice.
    void openers_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::newRow("Show Hotkey Info") << "cmdShowHKI"
                                          << "frmHotkeyInfo"
                                          << "HotKeyInfo.txt";
        QTest::newRow("F11") << "F11"
                             << "frmHotkeyInfo"
                             << "HotKeyInfo.txt";
        QTest::newRow("F9") << "F9"
                            << "frmHowToUse"
                            << "HowtouseVorlent.txt";
    }

    void openers()
    {
        QFETCH(QString, opener);
        QFETCH(QString, window);
        QFETCH(QString, file);
        const QString content = programFileText(file);
        QVERIFY(content.endsWith(QStringLiteral("\r\n")));

        for (int opening = 0; opening < 2; ++opening) {
            press(opener);
            QWidget *viewer = loaded(window);
            QVERIFY(viewer && viewer->isVisible());
            QCOMPARE(viewer->findChild<TextBox *>()->text(), content);
        }
    }

    void viewerExitUnloadsAndReopensFresh()
    {
        press(QStringLiteral("cmdShowHKI"));
        QPointer<frmHotkeyInfo> first = program->windows.loadedWindow<frmHotkeyInfo>();
        first->txtHotkeyInfo->setText(QStringLiteral("changed"));
        first->cmdExit->click();
        QVERIFY(!program->windows.isLoaded<frmHotkeyInfo>());
        QVERIFY(!first->isVisible());
        QTRY_VERIFY(first.isNull());

        press(QStringLiteral("F11"));
        auto *fresh = program->windows.loadedWindow<frmHotkeyInfo>();
        QVERIFY(fresh && fresh->isVisible());
        QCOMPARE(fresh->txtHotkeyInfo->text(), programFileText(QStringLiteral("HotKeyInfo.txt")));
    }

    void titleBarCloseUnloadsTheViewers()
    {
        press(QStringLiteral("cmdShowHKI"));
        press(QStringLiteral("F9"));
        program->windows.loadedWindow<frmHotkeyInfo>()->close();
        program->windows.loadedWindow<frmHowToUse>()->close();
        QVERIFY(!program->windows.isLoaded<frmHotkeyInfo>());
        QVERIFY(!program->windows.isLoaded<frmHowToUse>());
        QVERIFY(main->isVisible());
    }

    // "Ok, done", Enter and Esc hide the About window; it stays loaded and
    // F12 shows it again where it was.
    void aboutHidesAndComesBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ok, done") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void aboutHidesAndComesBack()
    {
        QFETCH(int, key);
        press(QStringLiteral("F12"));
        auto *about = program->windows.loadedWindow<frmAbout>();
        QVERIFY(about && about->isVisible());
        QVERIFY(about->cmdOK->isDefault());
        about->move(about->pos() + QPoint(30, 20));
        const QPoint place = about->pos();
        if (key == 0) {
            about->cmdOK->click();
        } else {
            QVERIFY(QTest::qWaitForWindowActive(about));
            QTest::keyClick(about, Qt::Key(key));
        }
        QVERIFY(!about->isVisible());
        QCOMPARE(program->windows.loadedWindow<frmAbout>(), about);

        press(QStringLiteral("F12"));
        QCOMPARE(program->windows.loadedWindow<frmAbout>(), about);
        QVERIFY(about->isVisible());
        QCOMPARE(about->pos(), place);
    }

    void aboutTitleBarCloseUnloads()
    {
        press(QStringLiteral("F12"));
        program->windows.loadedWindow<frmAbout>()->close();
        QVERIFY(!program->windows.isLoaded<frmAbout>());
    }

    void aboutTexts()
    {
        auto *about = form<frmAbout>();
        QCOMPARE(about->lblTitle->text(),
                 QStringLiteral("Vorlent - made by Kestrum\nMany, many, many thanks to: Pellam"));
        QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 2.0 - December 2026"));
        QCOMPARE(about->picIcon->pixmap().size(), QSize(32, 32));
        // Every text fits its label: nothing is cut off at the bottom.
        for (QLabel *label :
             {about->lblTitle, about->lblVersion, about->lblDescription, about->lblDisclaimer}) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->objectName()));
        }
    }

    void rendersToPng()
    {
        press(QStringLiteral("cmdShowHKI"));
        press(QStringLiteral("F9"));
        press(QStringLiteral("F12"));
        QVERIFY(
            !saveRender(program->windows.loadedWindow<frmHotkeyInfo>(), QStringLiteral("frmHotkeyInfo"))
                 .isEmpty());
        QVERIFY(!saveRender(program->windows.loadedWindow<frmHowToUse>(), QStringLiteral("frmHowToUse"))
                     .isEmpty());
        QVERIFY(
            !saveRender(program->windows.loadedWindow<frmAbout>(), QStringLiteral("frmAbout")).isEmpty());
        const QString missing = folder.filePath("HotKeyInfo.txt");
        program->windows.loadedWindow<frmHotkeyInfo>()->txtHotkeyInfo->loadTextFile(missing);
        QVERIFY(!saveRender(program->windows.loadedWindow<frmHotkeyInfo>(),
                            QStringLiteral("frmHotkeyInfo-missing"))
                     .isEmpty());
    }

private:
    // Opens a window as the user does, from the main window.
    QWidget *open(const QString &window)
    {
        if (window == u"frmHotkeyInfo")
            press(QStringLiteral("cmdShowHKI"));
        else if (window == u"frmHowToUse")
            press(QStringLiteral("F9"));
        else
            press(QStringLiteral("F12"));
        return loaded(window);
    }

    QWidget *loaded(const QString &window) const
    {
        if (window == u"frmHotkeyInfo")
            return program->windows.loadedWindow<frmHotkeyInfo>();
        if (window == u"frmHowToUse")
            return program->windows.loadedWindow<frmHowToUse>();
        return program->windows.loadedWindow<frmAbout>();
    }

    // A button of the main window, or a shortcut key pressed in it.
    void press(const QString &what)
    {
        if (what == u"cmdShowHKI") {
            main->cmdShowHKI->click();
            return;
        }
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keySequence(main, QKeySequence(what));
    }

    // A data file as it lies in the program folder: plain text with CR LF.
    static QString programFileText(const QString &name)
    {
        QFile file(programFolder() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString writeFixture(const QByteArray &bytes)
    {
        const QString path = folder.filePath(QStringLiteral("fixture.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir folder;
    std::unique_ptr<ProgramFixture> program;
    frmMain *main = nullptr;
};

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
