#include "frmmain.h"

#include "artwork/artwork.h"
#include "countdown/countdowntick.h"
#include "countdown/numerictext.h"
#include "platform/deadlinetimer.h"
#include "platform/hotkeys/vbhotkey.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sound/mdlplayanduse.h"
#include "windows/frmabout.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhowtouse.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"
#include "windows/frmsplashscreenimg.h"

#include <QLayout>

namespace {

VBHotKey *createHotkey(int vkey, const char *name, QObject *window)
{
    auto *control = new VBHotKey(vkey, false, window);
    control->setObjectName(QLatin1String(name));
    return control;
}

// A graphical button shows its picture centred and clipped to the button.
void showButtonPicture(QPushButton *button, const QImage &picture)
{
    const QSize inner = button->size() - QSize(4, 4);
    const QRect middle(
        QPoint((picture.width() - inner.width()) / 2, (picture.height() - inner.height()) / 2),
        inner);
    button->setIcon(QPixmap::fromImage(picture.copy(middle)));
    button->setIconSize(inner);
}

} // namespace

frmMain::frmMain()
    : SpawnTimer(new DeadlineTimer(this)), VBHotKeyStart(createHotkey(45, "VBHotKeyStart", this)),
      VBHotKeyStop(createHotkey(33, "VBHotKeyStop", this)),
      VBHotKeyReset(createHotkey(36, "VBHotKeyReset", this)),
      VBHotKeyTeam(createHotkey(111, "VBHotKeyTeam", this))
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SpawnTimer->setObjectName(QStringLiteral("SpawnTimer"));
    showButtonPicture(cmdStart, startButtonPicture());
    showButtonPicture(cmdStop, stopButtonPicture());
    Image1->setPixmap(QPixmap::fromImage(emblemPicture()));

    connect(cmdStart, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmMain::cmdStop_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(mnuStart, &QAction::triggered, this, &frmMain::cmdStart_Click);
    connect(mnuStop, &QAction::triggered, this, &frmMain::cmdStop_Click);
    connect(mnuReset, &QAction::triggered, this, &frmMain::cmdReset_Click);
    // Selecting a team option is its click; the option that loses the
    // selection raises nothing.
    connect(optAlliesTeam, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            optAlliesTeam_Click();
    });
    connect(optAxisTeam, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            optAxisTeam_Click();
    });
    connect(txtNewSpawnTime, &QLineEdit::textChanged, this, &frmMain::txtNewSpawnTime_Change);
    connect(mnuDefault, &QAction::triggered, this,
            [] { WindowRegistry::current().show<frmOptionsmenu>(); });
    connect(mnuChooseMap, &QAction::triggered, this,
            [] { WindowRegistry::current().show<frmMapchoose>(); });
    connect(SpawnTimer, &DeadlineTimer::timeout, this, &frmMain::SpawnTimer_Timer);
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(cmdShowHKI, &QPushButton::clicked, this, &frmMain::cmdShowHKI_Click);
    connect(mnuHotkey, &QAction::triggered, this, &frmMain::cmdShowHKI_Click);
    connect(mnuHowToUse, &QAction::triggered, this, &frmMain::mnuHowToUse_Click);
    connect(mnuAboutVorlent, &QAction::triggered, this, &frmMain::mnuAboutVorlent_Click);
    connect(VBHotKeyStart, &VBHotKey::HotkeyPressed, this, &frmMain::cmdStart_Click);
    connect(VBHotKeyStop, &VBHotKey::HotkeyPressed, this, &frmMain::cmdStop_Click);
    connect(VBHotKeyReset, &VBHotKey::HotkeyPressed, this, &frmMain::cmdReset_Click);
    connect(VBHotKeyTeam, &VBHotKey::HotkeyPressed, this, &frmMain::VBHotKeyTeam_HotkeyPressed);
}

void frmMain::cmdStart_Click()
{
    if (!optAlliesTeam->isChecked() && !optAxisTeam->isChecked()) {
        MsgBox(QStringLiteral("Please choose your team first..."), MsgBoxStyle::Plain,
               QStringLiteral("LOL, please choose your team first..."));
        SpawnTimer->setEnabled(false);
        txtNewSpawnTime->setEnabled(true);
        setOptionsMenuEnabled(true);
        return;
    }
    // Enabling starts a full second from now, also while counting, so the
    // spawn cue comes exactly the spawn time after the press.
    SpawnTimer->setEnabled(true);
    // The sound server gets the cues now, so the first of each is on time.
    for (const QString &sound : countdownSounds(programFolder()))
        PreloadWav(sound);
    lblShowEnemySpawn->setText(txtNewSpawnTime->text());
    txtNewSpawnTime->setEnabled(false);
    setOptionsMenuEnabled(false);
}

// The countdown runs for the enemy team: Allies load the Axis default, Axis
// the Allies default.
void frmMain::optAlliesTeam_Click()
{
    txtNewSpawnTime->setText(form<frmOptionsmenu>()->txtAxisSpawndef->text());
}

void frmMain::optAxisTeam_Click()
{
    txtNewSpawnTime->setText(form<frmOptionsmenu>()->txtAlliesSpawndef->text());
}

// Switches to the other team (to Allies when none is chosen yet), announces
// the new team, loads the new enemy's default spawn time and restarts the
// countdown from it.
void frmMain::VBHotKeyTeam_HotkeyPressed()
{
    // Selecting an option runs its click, the team choice, which sets the spawn
    // time box; the exclusive group deselects the other option, which raises
    // nothing.
    if (optAlliesTeam->isChecked()) {
        PlayWav(programFile(programFolder(), u"\\AxisTeam.wav"));
        optAxisTeam->setChecked(true);
    } else {
        PlayWav(programFile(programFolder(), u"\\AlliesTeam.wav"));
        optAlliesTeam->setChecked(true);
    }
    cmdStop_Click();
    // Sets the box once more: a default that the box refused and cleared is
    // offered again, with its messages.
    RefreshEnemySpawnTime();
    cmdStart_Click();
}

void frmMain::RefreshEnemySpawnTime()
{
    // The chosen team's own choice again; with no team chosen nothing changes.
    if (optAlliesTeam->isChecked())
        optAlliesTeam_Click();
    else if (optAxisTeam->isChecked())
        optAxisTeam_Click();
}

void frmMain::cmdStop_Click()
{
    SpawnTimer->setEnabled(false);
    txtNewSpawnTime->setEnabled(true);
    setOptionsMenuEnabled(true);
}

void frmMain::cmdReset_Click()
{
    lblShowEnemySpawn->setText(txtNewSpawnTime->text());
    // A reset while counting begins the period a full second from the press.
    SpawnTimer->restartPhase();
}

void frmMain::formUnload()
{
    mnuExit_Click();
}

void frmMain::mnuExit_Click()
{
    UnloadAllAndEnd();
}

void frmMain::UnloadAllAndEnd()
{
    // Unloading a window that is not loaded does nothing, so no window is
    // loaded here. Unloading this window runs this routine once more, nested:
    // that run finds the others gone, leaves this unload (already under way)
    // alone and ends the program, after which nothing below has any effect.
    WindowRegistry &windows = WindowRegistry::current();
    windows.unload<frmAbout>();
    windows.unload<frmHowToUse>();
    windows.unload<frmOptionsmenu>();
    windows.unload<frmSplashscreenIMG>();
    windows.unload<frmHotkeyInfo>();
    windows.unload<frmMapchoose>();
    windows.unload<frmMain>();
    windows.end();
}

void frmMain::cmdShowHKI_Click()
{
    // Shown before the file is read, and read afresh at every opening.
    WindowRegistry::current().show<frmHotkeyInfo>();
    form<frmHotkeyInfo>()->txtHotkeyInfo->loadTextFile(
        programFile(programFolder(), u"\\HotKeyInfo.txt"));
}

void frmMain::mnuHowToUse_Click()
{
    WindowRegistry::current().show<frmHowToUse>();
    form<frmHowToUse>()->txtInfo->loadTextFile(
        programFile(programFolder(), u"\\HowtouseVorlent.txt"));
}

void frmMain::mnuAboutVorlent_Click()
{
    WindowRegistry::current().show<frmAbout>();
}

void frmMain::txtNewSpawnTime_Change()
{
    const QString text = txtNewSpawnTime->text();
    if (!isNumeric(text)) {
        MsgBox(QStringLiteral("Please, only use numbers from 1 to 99"));
        // Emptying a non-empty box is a change of its own: the check runs once
        // more for the empty text and says so again.
        txtNewSpawnTime->setText(QString());
        return;
    }
    if (textToReal(text).value < 1) {
        MsgBox(QStringLiteral("Please don't use a number under 1 second"));
        return;
    }
    lblShowEnemySpawn->setText(text);
}

void frmMain::SpawnTimer_Timer(int dueTicks)
{
    // Ticks that fell due while the program was held up are counted at once,
    // so the label is right again; only this tick's cue is played.
    QString sound;
    for (int tick = 0; tick < dueTicks; ++tick) {
        const TickOutcome outcome =
            CountdownTick({lblShowEnemySpawn->text(), txtNewSpawnTime->text(), warningSwitches(),
                           programFolder()});
        switch (outcome.stop) {
        case TickStop::NoTimeSet:
            stopCountdownWithMessage(QStringLiteral("Please set a time first..."),
                                     QStringLiteral("LOL, please choose a time..."));
            return;
        case TickStop::CannotCount:
            stopCountdownWithMessage(cannotCountMessage(lblShowEnemySpawn->text()), QString());
            return;
        case TickStop::None:
            break;
        }
        lblShowEnemySpawn->setText(outcome.countdownText);
        sound = outcome.soundPath;
    }
    if (!sound.isEmpty())
        PlayWav(sound);
}

void frmMain::stopCountdownWithMessage(const QString &text, const QString &title)
{
    // The timer stops before the box opens, so no tick can stack another box.
    SpawnTimer->setEnabled(false);
    MsgBox(text, MsgBoxStyle::Plain, title);
    txtNewSpawnTime->setEnabled(true);
    setOptionsMenuEnabled(true);
}

bool frmMain::optionsMenuEnabled() const
{
    return mnuOptions->menuAction()->isEnabled();
}

void frmMain::setOptionsMenuEnabled(bool enabled)
{
    // The whole menu, with the shortcuts of its items: the options stay put
    // while the countdown runs.
    mnuOptions->menuAction()->setEnabled(enabled);
    mnuDefault->setEnabled(enabled);
    mnuChooseMap->setEnabled(enabled);
}

std::array<int, 5> frmMain::warningSwitches() const
{
    // Reading the switches loads the options window, from the store, if needed.
    std::array<int, 5> values{};
    const auto boxes = form<frmOptionsmenu>()->checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        values[i] = boxes[i]->value();
    return values;
}
