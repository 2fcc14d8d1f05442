// The Hotkeys window on the offscreen platform: taking keys for the actions,
// what it refuses and why, what it stores, and what it shows while the
// desktop chooses the keys. Sources of the test's own stand in for the
// platform's keyboard, which refuses a key, and for a desktop that chooses
// the keys and may have a dialog of its own.

#include "app/application.h"
#include "bindingtexts.h"
#include "platform/hotkeys/hotkeydispatcher.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "programfixture.h"
#include "renders.h"
#include "windows/frmhotkeys.h"
#include "windows/frmmain.h"
#include "windows/vbhotkey.h"

#include <QtTest>

namespace {

class StandInKeyboard final : public KeyboardHotkeySource
{
public:
    void setBindings(const HotkeyBindings &) override {}
    QString whyNotWatchable(const KeyChord &chord) const override
    {
        return chord.key == Qt::Key_F13 ? QStringLiteral("there is no F13 here") : QString();
    }
    // As a key map has it: the keypad's 8 is its Up too.
    bool isSameKey(const KeyChord &first, const KeyChord &second) const override
    {
        const auto keypad8 = [](const KeyChord &chord) {
            return chord.modifiers == Qt::KeypadModifier &&
                   (chord.key == Qt::Key_8 || chord.key == Qt::Key_Up);
        };
        return first == second || (keypad8(first) && keypad8(second));
    }
    std::optional<HotkeyAction> actionOfKey(quint32, Qt::KeyboardModifiers) const override
    {
        return std::nullopt;
    }
};

class StandInDesktop final : public HotkeySource
{
public:
    explicit StandInDesktop(int &dialogsOpened) : m_dialogsOpened(dialogsOpened) {}
    void setBindings(const HotkeyBindings &) override {}
    bool offersKeySettings() const override { return offersDialog; }
    void openKeySettings() override { ++m_dialogsOpened; }

    // The desktop's shortcuts serve, or stop, as the portal would say.
    static void serve(bool serves)
    {
        QList<DesktopShortcut> keys;
        if (serves)
            keys.append({HotkeyAction::Start, QStringLiteral("Insert")});
        HotkeyStatus::instance().setDesktop(serves, keys);
    }

    bool offersDialog = false;

private:
    int &m_dialogsOpened;
};

// Every action's key as the window shows it, "name=key".
QStringList shownKeys(frmHotkeys *window)
{
    QStringList shown;
    for (const HotkeyActionInfo &info : hotkeyActions())
        shown << info.name.toString() + u'=' + window->keyLabel(info.action)->text();
    return shown;
}

// The same for the bindings that apply, and for the defaults with the given
// actions changed.
const QString unbound = QStringLiteral("(none)");
QStringList boundKeys(const HotkeyBindings &bindings)
{
    return bindingTexts(bindings, unbound);
}
QStringList defaultsWith(const QMap<QString, QString> &changed)
{
    return defaultBindingTexts(changed, unbound);
}

const QString stopInUse = QStringLiteral(
    "PgUp is already the key of \"Stop the countdown\". Please choose another one, or give that "
    "action another key first.");

} // namespace

class TestFrmHotkeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void init()
    {
        auto standInDesktop = std::make_unique<StandInDesktop>(dialogsOpened);
        desktop = standInDesktop.get();
        hotkeys = std::make_shared<HotkeyDispatcher>(std::make_unique<StandInKeyboard>(),
                                                     std::move(standInDesktop), HotkeyBindings());
        HotkeyDispatcher::install(hotkeys);
        program = std::make_unique<ProgramFixture>();
    }

    void cleanup()
    {
        program.reset();
        hotkeys.reset();
        dialogsOpened = 0;
    }

    void openedFromTheOptionsMenu()
    {
        frmMain *main = form<frmMain>();
        QVERIFY(main->mnuOptions->actions().contains(main->mnuHotkeys));
        QCOMPARE(main->mnuHotkeys->text(), QStringLiteral("Hotkeys..."));
        QVERIFY(main->mnuHotkeys->shortcut().isEmpty());
        main->mnuHotkeys->trigger();
        auto *window = program->windows.loadedWindow<frmHotkeys>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Vorlent - Hotkeys"));
        QCOMPARE(shownKeys(window), defaultsWith({}));
        QVERIFY(!saveRender(window, QStringLiteral("frmHotkeys")).isEmpty());

        // "Ok" closes it; the exit routine unloads it with the others.
        window->cmdOk->click();
        QVERIFY(!program->windows.isLoaded<frmHotkeys>());
        main->mnuHotkeys->trigger();
        main->mnuExit->trigger();
        QVERIFY(!program->windows.isLoaded<frmHotkeys>());
    }

    // Each row runs a script in the window, then checks the keys it shows,
    // the keys that apply, the messages and whether the bindings were stored.
    //   change:NAME   the action's "Change" button
    //   key:CHORD     a key pressed, as the chord's text ("Ctrl+F9", "Num+8"),
    //                 or a Qt key name without a text form (Control, VolumeUp,
    //                 Backtab with modifiers)
    //   defaults      "Back to defaults"
    void takingKeys_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stored");

        QTest::newRow("a key with modifiers")
            << "change:start key:Ctrl+Shift+F9" << defaultsWith({{"start", "Ctrl+Shift+F9"}})
            << QStringList{} << true;
        QTest::newRow("a keypad key for an unbound action")
            << "change:nudge-later key:Num+8" << defaultsWith({{"nudge-later", "Num+8"}})
            << QStringList{} << true;
        QTest::newRow("the logo key")
            << "change:toggle-hotkeys key:Meta+T" << defaultsWith({{"toggle-hotkeys", "Meta+T"}})
            << QStringList{} << true;
        QTest::newRow("modifier keys alone wait for the key")
            << "change:start key:Control key:Ctrl+Alt key:Ctrl+Q"
            << defaultsWith({{"start", "Ctrl+Q"}}) << QStringList{} << true;
        QTest::newRow("Shift+Tab, which Qt calls Backtab")
            << "change:reset key:Shift+Backtab" << defaultsWith({{"reset", "Shift+Tab"}})
            << QStringList{} << true;
        QTest::newRow("Esc cancels")
            << "change:start key:Esc" << defaultsWith({}) << QStringList{} << false;
        QTest::newRow("Backspace leaves the action without a key")
            << "change:stop key:Backspace" << defaultsWith({{"stop", "(none)"}}) << QStringList{}
            << true;
        QTest::newRow("with a modifier, Esc and Backspace are keys")
            << "change:start key:Ctrl+Esc change:stop key:Shift+Backspace"
            << defaultsWith({{"start", "Ctrl+Esc"}, {"stop", "Shift+Backspace"}}) << QStringList{}
            << true;
        QTest::newRow("another action's key is refused, naming it")
            << "change:start key:PgUp" << defaultsWith({}) << QStringList{stopInUse} << false;
        QTest::newRow("another action's key by another name is refused, naming both")
            << "change:nudge-later key:Num+8 change:nudge-earlier key:Num+Up"
            << defaultsWith({{"nudge-later", "Num+8"}})
            << QStringList{"Num+Up is already the key of \"Move the countdown 1 second later\" (as "
                           "Num+8). "
                           "Please choose another one, or give that action another key first."}
            << true;
        QTest::newRow("its own key by another name")
            << "change:nudge-later key:Num+8 change:nudge-later key:Num+Up"
            << defaultsWith({{"nudge-later", "Num+Up"}}) << QStringList{} << true;
        QTest::newRow("its own key again stores nothing")
            << "change:start key:Ins" << defaultsWith({}) << QStringList{} << false;
        QTest::newRow("a key freed first can be taken")
            << "change:stop key:Backspace change:start key:PgUp"
            << defaultsWith({{"start", "PgUp"}, {"stop", "(none)"}}) << QStringList{} << true;
        QTest::newRow("a key the back end cannot watch is refused with the reason")
            << "change:start key:Ctrl+F13" << defaultsWith({})
            << QStringList{"Ctrl+F13 cannot be a hotkey: there is no F13 here."} << false;
        QTest::newRow("a key without a name")
            << "change:start key:VolumeUp" << defaultsWith({})
            << QStringList{"This key cannot be a hotkey. Please choose another one."} << false;
        QTest::newRow("the button again cancels")
            << "change:start change:start key:F9" << defaultsWith({}) << QStringList{} << false;
        QTest::newRow("another button takes over")
            << "change:start change:reset key:F9" << defaultsWith({{"reset", "F9"}})
            << QStringList{} << true;
        QTest::newRow("a refused key ends the taking")
            << "change:start key:PgUp key:F9" << defaultsWith({}) << QStringList{stopInUse}
            << false;
        QTest::newRow("back to defaults")
            << "change:start key:F9 change:switch-team key:Backspace defaults" << defaultsWith({})
            << QStringList{} << true;
    }

    void takingKeys()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, keys);
        QFETCH(bool, stored);
        program->windows.show<frmHotkeys>();
        auto *window = form<frmHotkeys>();
        for (const QString &step : script.split(u' ')) {
            if (step.startsWith(u"change:")) {
                window->changeButton(*hotkeyActionNamed(step.mid(7)))->click();
            } else if (step.startsWith(u"key:")) {
                QVERIFY2(pressKey(window, step.mid(4)), qPrintable(step));
            } else if (step == u"defaults") {
                window->cmdDefaults->click();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QCOMPARE(window->takingKeyFor(), std::nullopt);
        QCOMPARE(shownKeys(window), keys);
        QCOMPARE(boundKeys(hotkeys->bindings()), keys);
        QTEST(program->messages.texts(), "messages");
        // Stored means every action in the file, reading back as what applies.
        QCOMPARE(!program->settings.writes.isEmpty(), stored);
        if (stored) {
            QCOMPARE(program->settings.writes.size() % hotkeyActions().size(), 0);
            QCOMPARE(boundKeys(readHotkeyBindings()), keys);
        }
    }

    // While the window takes a key, the hotkeys stand still: the key is for
    // the window. Taking ends with the key, a click elsewhere or the unload.
    void hotkeysStandStillWhileAKeyIsTaken()
    {
        frmMain *main = form<frmMain>();
        QSignalSpy stops(main->VBHotKeyStop, &VBHotKey::HotkeyPressed);
        program->windows.show<frmHotkeys>();
        auto *window = form<frmHotkeys>();

        window->changeButton(HotkeyAction::Start)->click();
        QCOMPARE(window->takingKeyFor(), HotkeyAction::Start);
        QCOMPARE(window->keyLabel(HotkeyAction::Start)->text(), QStringLiteral("Press a key..."));
        QCOMPARE(window->changeButton(HotkeyAction::Start)->text(), QStringLiteral("Cancel"));
        hotkeys->activate(HotkeyAction::Stop);
        QCOMPARE(stops.count(), 0);
        QVERIFY(pressKey(window, QStringLiteral("F9")));
        hotkeys->activate(HotkeyAction::Stop);
        QCOMPARE(stops.count(), 1);

        window->changeButton(HotkeyAction::Reset)->click();
        program->windows.unload<frmHotkeys>();
        hotkeys->activate(HotkeyAction::Stop);
        QCOMPARE(stops.count(), 2);
    }

    void whereTheDesktopChoosesTheKeys_data()
    {
        QTest::addColumn<bool>("offersDialog");
        QTest::newRow("with a dialog of its own") << true;
        QTest::newRow("without") << false;
    }

    void whereTheDesktopChoosesTheKeys()
    {
        QFETCH(bool, offersDialog);
        desktop->offersDialog = offersDialog;
        StandInDesktop::serve(true);
        program->windows.show<frmHotkeys>();
        auto *window = form<frmHotkeys>();

        QVERIFY(window->lblDesktop->isVisible());
        QVERIFY(!window->lblInfo->isVisible());
        QVERIFY(!window->cmdDefaults->isVisible());
        QCOMPARE(window->cmdDesktopSettings->isVisible(), offersDialog);
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            QVERIFY(window->findChild<QLabel *>(QStringLiteral("lblAction_") + info.name.toString())
                        ->isVisible());
            QVERIFY(!window->keyLabel(info.action)->isVisible());
            QVERIFY(!window->changeButton(info.action)->isVisible());
        }
        if (offersDialog) {
            window->cmdDesktopSettings->click();
            QCOMPARE(dialogsOpened, 1);
            QVERIFY(!saveRender(window, QStringLiteral("frmHotkeys-desktop")).isEmpty());
        }
    }

    // The window follows who chooses the keys while it is open: the desktop's
    // shortcuts come (a key being taken then ends) and go again.
    void followsWhoChoosesTheKeys()
    {
        program->windows.show<frmHotkeys>();
        auto *window = form<frmHotkeys>();
        window->changeButton(HotkeyAction::Start)->click();
        QCOMPARE(window->takingKeyFor(), HotkeyAction::Start);

        StandInDesktop::serve(true);
        QCOMPARE(window->takingKeyFor(), std::nullopt);
        QVERIFY(window->lblDesktop->isVisible());
        QVERIFY(!window->changeButton(HotkeyAction::Start)->isVisible());
        QVERIFY(!window->cmdDefaults->isVisible());
        // The hotkeys act again: the taking has ended.
        QSignalSpy starts(form<frmMain>()->VBHotKeyStart, &VBHotKey::HotkeyPressed);
        hotkeys->activate(HotkeyAction::Start);
        QCOMPARE(starts.count(), 1);

        StandInDesktop::serve(false);
        QVERIFY(!window->lblDesktop->isVisible());
        QVERIFY(window->lblInfo->isVisible());
        QVERIFY(window->cmdDefaults->isVisible());
        for (const HotkeyActionInfo &info : hotkeyActions()) {
            QVERIFY(window->keyLabel(info.action)->isVisible());
            QVERIFY(window->changeButton(info.action)->isVisible());
        }
        QCOMPARE(shownKeys(window), defaultsWith({}));
    }

private:
    // Sends the key to the button that takes it, as the keyboard would.
    static bool pressKey(frmHotkeys *window, const QString &name)
    {
        // Keys as Qt reports them that have no text of a chord.
        static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> others{
            {QStringLiteral("Control"), {Qt::Key_Control, Qt::NoModifier}},
            {QStringLiteral("Ctrl+Alt"), {Qt::Key_Alt, Qt::ControlModifier}},
            {QStringLiteral("VolumeUp"), {Qt::Key_VolumeUp, Qt::NoModifier}},
            {QStringLiteral("Shift+Backtab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
        };
        QWidget *target = window->takingKeyFor() ? window->changeButton(*window->takingKeyFor())
                                                 : static_cast<QWidget *>(window->cmdOk);
        if (const std::optional<KeyChord> chord = chordFromText(name))
            QTest::keyClick(target, chord->key, chord->modifiers);
        else if (others.contains(name))
            QTest::keyClick(target, others.value(name).first, others.value(name).second);
        else
            return false;
        return true;
    }

    std::shared_ptr<HotkeyDispatcher> hotkeys;
    StandInDesktop *desktop = nullptr;
    int dialogsOpened = 0;
    std::unique_ptr<ProgramFixture> program;
};

QTEST_MAIN(TestFrmHotkeys)
#include "tst_frmhotkeys.moc"
