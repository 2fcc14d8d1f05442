#include "frmmain.h"

#include "artwork/artwork.h"
#include "countdown/countdown.h"
#include "countdown/countdowntick.h"
#include "countdown/numerictext.h"
#include "platform/deadlinetimer.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "platform/overlaysupport.h"
#include "presets/matchsetup.h"
#include "settings/countdownsettings.h"
#include "settings/overlaysettings.h"
#include "windows/formfonts.h"
#include "windows/frmhotkeyinfo.h"
#include "windows/frmhowtouse.h"
#include "windows/messagebox.h"
#include "windows/vbhotkey.h"

#include <QLayout>
#include <QStatusBar>

namespace {

VBHotKey *createHotkey(HotkeyAction action, const char *name, QObject *window)
{
    auto *control = new VBHotKey(action, window);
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
    : SpawnTimer(new DeadlineTimer(this)),
      VBHotKeyStart(createHotkey(HotkeyAction::Start, "VBHotKeyStart", this)),
      VBHotKeyStop(createHotkey(HotkeyAction::Stop, "VBHotKeyStop", this)),
      VBHotKeyReset(createHotkey(HotkeyAction::Reset, "VBHotKeyReset", this)),
      VBHotKeyTeam(createHotkey(HotkeyAction::SwitchTeam, "VBHotKeyTeam", this)),
      VBHotKeyOnOff(createHotkey(HotkeyAction::ToggleHotkeys, "VBHotKeyOnOff", this)),
      VBHotKeyNudgeLater(createHotkey(HotkeyAction::NudgeLater, "VBHotKeyNudgeLater", this)),
      VBHotKeyNudgeEarlier(createHotkey(HotkeyAction::NudgeEarlier, "VBHotKeyNudgeEarlier", this)),
      VBHotKeyOverlay(createHotkey(HotkeyAction::ToggleOverlay, "VBHotKeyOverlay", this)),
      m_countdown(new Countdown(*SpawnTimer, m_cues, this)), m_setup(new MatchSetup(this))
{
    setupUi(this);
    applyPointSizes(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SpawnTimer->setObjectName(QStringLiteral("SpawnTimer"));
    showButtonPicture(cmdStart, startButtonPicture());
    showButtonPicture(cmdStop, stopButtonPicture());
    Image1->setPixmap(QPixmap::fromImage(emblemPicture()));

    connect(m_countdown, &Countdown::countChanged, lblShowEnemySpawn, &QLabel::setText);
    connect(m_countdown, &Countdown::started, this, [this] { setInputEnabled(false); });
    connect(m_countdown, &Countdown::stopped, this, &frmMain::countdownStopped);
    connect(m_setup, &MatchSetup::teamChanged, m_countdown, &Countdown::setTeam);
    connect(m_setup, &MatchSetup::optionsChanged, m_countdown, &Countdown::setOptions);
    // Every preset loads the enemy's new default, wherever it was applied.
    connect(m_setup, &MatchSetup::presetApplied, this, &frmMain::RefreshEnemySpawnTime);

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
            [] { WindowRegistry::current().show(WindowId::Options); });
    connect(mnuChooseMap, &QAction::triggered, this,
            [] { WindowRegistry::current().show(WindowId::MapChooser); });
    connect(mnuHotkeys, &QAction::triggered, this,
            [] { WindowRegistry::current().show(WindowId::Hotkeys); });
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(cmdShowHKI, &QPushButton::clicked, this, &frmMain::cmdShowHKI_Click);
    connect(mnuHotkey, &QAction::triggered, this, &frmMain::cmdShowHKI_Click);
    connect(mnuHowToUse, &QAction::triggered, this, &frmMain::mnuHowToUse_Click);
    connect(mnuAboutVorlent, &QAction::triggered, this,
            [] { WindowRegistry::current().show(WindowId::About); });
    connect(VBHotKeyStart, &VBHotKey::HotkeyPressed, this, &frmMain::cmdStart_Click);
    connect(VBHotKeyStop, &VBHotKey::HotkeyPressed, this, &frmMain::cmdStop_Click);
    connect(VBHotKeyReset, &VBHotKey::HotkeyPressed, this, &frmMain::cmdReset_Click);
    connect(VBHotKeyTeam, &VBHotKey::HotkeyPressed, this, &frmMain::VBHotKeyTeam_HotkeyPressed);
    connect(VBHotKeyOnOff, &VBHotKey::HotkeyPressed, this, &frmMain::VBHotKeyOnOff_HotkeyPressed);
    connect(VBHotKeyNudgeLater, &VBHotKey::HotkeyPressed, m_countdown, &Countdown::nudgeLater);
    connect(VBHotKeyNudgeEarlier, &VBHotKey::HotkeyPressed, m_countdown, &Countdown::nudgeEarlier);
    connect(VBHotKeyOverlay, &VBHotKey::HotkeyPressed, this, &frmMain::toggleOverlay);
    connect(&HotkeyStatus::instance(), &HotkeyStatus::changed, this, &frmMain::showHotkeyNotice);
    showHotkeyNotice();

    connect(mnuOverlay, &QAction::triggered, this, &frmMain::mnuOverlay_Click);
    for (const auto &[item, corner] : overlayCornerItems()) {
        connect(item, &QAction::triggered, this, [this, corner] {
            WriteOverlayCorner(corner);
            reloadOverlay();
        });
    }
    for (const auto &[item, size] : overlaySizeItems()) {
        connect(item, &QAction::triggered, this, [this, size] {
            WriteOverlaySize(size);
            reloadOverlay();
        });
    }
    connect(mnuOverlayDetails, &QAction::triggered, this, [this](bool checked) {
        WriteOverlayDetails(checked);
        reloadOverlay();
    });
}

std::array<std::pair<QAction *, OverlayCorner>, 6> frmMain::overlayCornerItems() const
{
    return {{
        {mnuOverlayTopLeft, OverlayCorner::TopLeft},
        {mnuOverlayTop, OverlayCorner::Top},
        {mnuOverlayTopRight, OverlayCorner::TopRight},
        {mnuOverlayBottomLeft, OverlayCorner::BottomLeft},
        {mnuOverlayBottom, OverlayCorner::Bottom},
        {mnuOverlayBottomRight, OverlayCorner::BottomRight},
    }};
}

std::array<std::pair<QAction *, OverlaySize>, 3> frmMain::overlaySizeItems() const
{
    return {{
        {mnuOverlaySmall, OverlaySize::Small},
        {mnuOverlayMedium, OverlaySize::Medium},
        {mnuOverlayLarge, OverlaySize::Large},
    }};
}

void frmMain::formLoad()
{
    m_setup->setOptions(ReadCountdownOptions());

    const OverlaySettings overlay = ReadOverlaySettings();
    for (const auto &[item, corner] : overlayCornerItems()) {
        if (corner == overlay.corner)
            item->setChecked(true);
    }
    for (const auto &[item, size] : overlaySizeItems()) {
        if (size == overlay.size)
            item->setChecked(true);
    }
    mnuOverlayDetails->setChecked(overlay.details);

    if (const QString reason = overlayUnavailableReason(); !reason.isEmpty()) {
        for (QAction *item : {mnuOverlay, mnuOverlayLayout->menuAction()}) {
            item->setEnabled(false);
            item->setToolTip(reason);
        }
        if (overlay.shown)
            reportOverlayUnavailable();
        return;
    }
    mnuOverlay->setChecked(overlay.shown);
    mnuOverlay->setToolTip(overlayLimitation());
    if (overlay.shown)
        WindowRegistry::current().show(WindowId::Overlay);
}

void frmMain::cmdStart_Click()
{
    m_countdown->start();
}

void frmMain::cmdStop_Click()
{
    m_countdown->stop();
}

void frmMain::cmdReset_Click()
{
    m_countdown->reset();
}

// The countdown runs for the enemy team: Allies load the Axis default, Axis
// the Allies default.
void frmMain::optAlliesTeam_Click()
{
    chooseTeam(Team::Allies);
}

void frmMain::optAxisTeam_Click()
{
    chooseTeam(Team::Axis);
}

void frmMain::chooseTeam(Team team)
{
    m_setup->setTeam(team);
    txtNewSpawnTime->setText(m_countdown->enemySpawnTime());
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
        PlayCue(Cue::AxisTeam);
        optAxisTeam->setChecked(true);
    } else {
        PlayCue(Cue::AlliesTeam);
        optAlliesTeam->setChecked(true);
    }
    cmdStop_Click();
    // Sets the box once more: a default that the box refused and cleared is
    // offered again, with its messages.
    RefreshEnemySpawnTime();
    cmdStart_Click();
}

// Pauses every other hotkey, or resumes them, for typing in the game's chat.
// The pause lasts until the key is pressed again or the program ends.
void frmMain::VBHotKeyOnOff_HotkeyPressed()
{
    const std::shared_ptr<HotkeyDispatcher> hotkeys = HotkeyDispatcher::acquire();
    const bool paused = !hotkeys->isPaused();
    hotkeys->setPaused(paused);
    PlayCue(paused ? Cue::HotkeysOff : Cue::HotkeysOn);
    lblHotkeysPaused->setVisible(paused);
}

void frmMain::RefreshEnemySpawnTime()
{
    // The chosen team's own choice again; with no team chosen nothing changes.
    if (optAlliesTeam->isChecked())
        optAlliesTeam_Click();
    else if (optAxisTeam->isChecked())
        optAxisTeam_Click();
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
    windows.unload(WindowId::Overlay);
    windows.unload(WindowId::About);
    windows.unload(WindowId::HowToUse);
    windows.unload(WindowId::Options);
    windows.unload(WindowId::Hotkeys);
    windows.unload(WindowId::Splash);
    windows.unload(WindowId::HotkeyInfo);
    windows.unload(WindowId::MapChooser);
    windows.unload(WindowId::Main);
    windows.end();
}

void frmMain::toggleOverlay()
{
    if (!overlayUnavailableReason().isEmpty()) {
        reportOverlayUnavailable();
        return;
    }
    mnuOverlay->setChecked(!mnuOverlay->isChecked());
    mnuOverlay_Click();
}

// The item is checked already when this runs; the choice is stored at once.
void frmMain::mnuOverlay_Click()
{
    const bool shown = mnuOverlay->isChecked();
    WriteOverlayShown(shown);
    if (shown)
        WindowRegistry::current().show(WindowId::Overlay);
    else
        WindowRegistry::current().unload(WindowId::Overlay);
}

// The overlay reads its place, size and details line when it loads.
void frmMain::reloadOverlay()
{
    WindowRegistry &windows = WindowRegistry::current();
    if (!windows.isLoaded(WindowId::Overlay))
        return;
    windows.unload(WindowId::Overlay);
    windows.show(WindowId::Overlay);
}

void frmMain::cmdShowHKI_Click()
{
    frmHotkeyInfo::showFile();
}

void frmMain::mnuHowToUse_Click()
{
    frmHowToUse::showFile();
}

void frmMain::txtNewSpawnTime_Change()
{
    const QString text = txtNewSpawnTime->text();
    m_countdown->setSpawnTime(text);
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
    m_countdown->setCount(text);
}

void frmMain::countdownStopped(StopReason reason)
{
    switch (reason) {
    case StopReason::Asked:
        break;
    case StopReason::NoTeam:
        MsgBox(QStringLiteral("Please choose your team first..."), MsgBoxStyle::Plain,
               QStringLiteral("LOL, please choose your team first..."));
        break;
    case StopReason::NoTimeSet:
        MsgBox(QStringLiteral("Please set a time first..."), MsgBoxStyle::Plain,
               QStringLiteral("LOL, please choose a time..."));
        break;
    case StopReason::CannotCount:
        MsgBox(cannotCountMessage(m_countdown->count()));
        break;
    }
    setInputEnabled(true);
}

// When the hotkeys act only in part, a line at the bottom of the window says
// so for as long as it holds, rather than a box at every start; the hotkey
// information window has the whole story. Without a notice the window keeps
// its design, with no status line.
void frmMain::showHotkeyNotice()
{
    const QString notice = HotkeyStatus::instance().notice();
    if (notice.isEmpty() && !findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    QStatusBar *line = statusBar();
    line->setObjectName(QStringLiteral("HotkeyNotice"));
    line->setSizeGripEnabled(false);
    line->showMessage(notice.isEmpty() ? QString()
                                       : QStringLiteral("Hotkeys do not work everywhere here: see "
                                                        "Show Hotkey Info"));
    line->setToolTip(notice);
    line->setVisible(!notice.isEmpty());
}

bool frmMain::optionsMenuEnabled() const
{
    return mnuOptions->menuAction()->isEnabled();
}

void frmMain::setInputEnabled(bool enabled)
{
    txtNewSpawnTime->setEnabled(enabled);
    // The whole Options menu, with the shortcuts of its items: the options
    // stay put while the countdown runs.
    mnuOptions->menuAction()->setEnabled(enabled);
    mnuDefault->setEnabled(enabled);
    mnuChooseMap->setEnabled(enabled);
}
