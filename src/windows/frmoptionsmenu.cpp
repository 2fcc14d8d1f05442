/*
 * Moves the options between the store, the controls and the main window's MatchSetup. Loading
 * fills the controls from the store, hands the result to the setup in one call, and only then
 * listens for the setup's own changes. After that an edit runs a change handler, which passes it
 * on, and unloading cuts the link and gives the setup the stored values. The pointer to the setup
 * is the shared state: while it is null, the handlers publish nothing.
 */
#include "frmoptionsmenu.h"

#include "countdown/countdown.h"
#include "countdown/numerictext.h"
#include "presets/matchsetup.h"
#include "settings/countdownsettings.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"

frmOptionsmenu::frmOptionsmenu()
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    connect(txtAlliesSpawndef, &QLineEdit::textChanged, this,
            &frmOptionsmenu::txtAlliesSpawndef_Change);
    connect(txtAxisSpawndef, &QLineEdit::textChanged, this,
            &frmOptionsmenu::txtAxisSpawndef_Change);
    for (CheckBox *box : checkBoxes())
        connect(box, &QCheckBox::stateChanged, this, &frmOptionsmenu::publishSwitches);
    connect(Saveoptions, &QPushButton::clicked, this, &frmOptionsmenu::Saveoptions_Click);
    connect(Installdef, &QPushButton::clicked, this, &frmOptionsmenu::Installdef_Click);
}

std::array<CheckBox *, 5> frmOptionsmenu::checkBoxes() const
{
    // The position is the link between a box, its entry in warningSwitches and its key in
    // SettingKeys::checks, so changing this order would assign stored values to other warnings.
    return {Check1, Check2, Check3, Check4, Check5};
}

CountdownOptions frmOptionsmenu::options() const
{
    CountdownOptions shown;
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        shown.warningSwitches[i] = boxes[i]->value();
    shown.alliesSpawnTime = txtAlliesSpawndef->text();
    shown.axisSpawnTime = txtAxisSpawndef->text();
    return shown;
}

void frmOptionsmenu::formLoad()
{
    const CountdownOptions stored = ReadCountdownOptions();
    const auto boxes = checkBoxes();
    // On a first load m_setup is still null here, so the change signals of these boxes publish no
    // half-filled set of switches.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setValue(stored.warningSwitches[i]);
    // The boxes are empty, so a stored text other than the empty one is a
    // change, and its handler writes it back at once.
    txtAlliesSpawndef->setText(stored.alliesSpawnTime);
    txtAxisSpawndef->setText(stored.axisSpawnTime);
    m_setup = form<frmMain>()->setup();
    m_setup->setOptions(options());
    // A preset applied in the map chooser shows here, and its texts are
    // written by the boxes' handlers.
    connect(m_setup, &MatchSetup::defaultSpawnTimeChanged, this,
            [this](Team team, const QString &text) {
                (team == Team::Allies ? txtAlliesSpawndef : txtAxisSpawndef)->setText(text);
            });
}

void frmOptionsmenu::formUnload()
{
    if (!m_setup)
        return;
    // Must come before setOptions: a default changed by that call would otherwise be set in the
    // box, whose handler writes it to the store.
    disconnect(m_setup, nullptr, this, nullptr);
    // Once the window is gone the countdown follows the store again, as the
    // window's next load would show it.
    m_setup->setOptions(ReadCountdownOptions());
}

void frmOptionsmenu::publishSwitches()
{
    if (!m_setup)
        return;
    std::array<int, 5> switches{};
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        switches[i] = boxes[i]->value();
    m_setup->setWarningSwitches(switches);
}

void frmOptionsmenu::txtAlliesSpawndef_Change()
{
    // Runs per keystroke: typing 25 into an empty box stores "2", then "25".
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    if (m_setup)
        m_setup->setDefaultSpawnTime(Team::Allies, txtAlliesSpawndef->text());
}

void frmOptionsmenu::txtAxisSpawndef_Change()
{
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    if (m_setup)
        m_setup->setDefaultSpawnTime(Team::Axis, txtAxisSpawndef->text());
}

void frmOptionsmenu::Saveoptions_Click()
{
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        WriteSetting(SettingKeys::checks[i], integerToText(boxes[i]->value()));
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    form<frmMain>()->RefreshEnemySpawnTime();
    // Hidden, not unloaded: the connections stay, so later presets still reach the boxes and the
    // store.
    WindowRegistry::current().hide<frmOptionsmenu>();
}

void frmOptionsmenu::Installdef_Click()
{
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setValue(1);
        WriteSetting(SettingKeys::checks[i], integerToText(boxes[i]->value()));
    }
    // A changed text is written by the box's own handler first, then again here.
    txtAlliesSpawndef->setText(SettingKeys::Alliesspw.defaultText.toString());
    // Needed when the box already shows the default: no textChanged comes then, and the handler
    // writes nothing.
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    txtAxisSpawndef->setText(SettingKeys::Axisspw.defaultText.toString());
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    form<frmMain>()->RefreshEnemySpawnTime();
}
