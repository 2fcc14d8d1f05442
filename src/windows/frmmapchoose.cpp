#include "frmmapchoose.h"

#include "artwork/artwork.h"
#include "countdown/numerictext.h"
#include "platform/sound/programcues.h"
#include "presets/matchsetup.h"
#include "presets/presets.h"
#include "presets/rotation.h"
#include "settings/settingsstore.h"
#include "windows/formfonts.h"
#include "windows/frmmain.h"
#include "windows/vbhotkey.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

frmMapchoose::frmMapchoose() : HKMapSwitch(new VBHotKey(HotkeyAction::NextMap, this))
{
    HKMapSwitch->setObjectName(QStringLiteral("HKMapSwitch"));
    setupUi(this);
    applyPointSizes(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    Image1->setPixmap(QPixmap::fromImage(programIcon()));
    // The list is the only help while typing: no completion that would run a
    // preset the user did not type.
    cbbChooseMap->setCompleter(nullptr);

    connect(optStandard, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            fillList(standardPresets);
    });
    connect(opt3vs3, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            fillList(threeVsThreePresets);
    });
    connect(opt6vs6, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            fillList(sixVsSixPresets);
    });
    connect(cbbChooseMap, &QComboBox::editTextChanged, this, &frmMapchoose::cbbChooseMap_Change);
    connect(cbbChooseMap, &QComboBox::activated, this, &frmMapchoose::cbbChooseMap_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmMapchoose::cmdOk_Click);
    connect(HKMapSwitch, &VBHotKey::HotkeyPressed, this, &frmMapchoose::HKMapSwitch_HotkeyPressed);
}

void frmMapchoose::formLoad()
{
    fillList(standardPresets);
}

void frmMapchoose::formUnload()
{
    // Shown while this window still counts as loaded, so that closing the
    // chooser at start-up never leaves the program without a window.
    WindowRegistry::current().show<frmMain>();
}

void frmMapchoose::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void frmMapchoose::fillList(std::span<const QStringView> presets)
{
    // Filling is no preset: the first item added to an empty editable combo
    // box would become its text, so the box is silent until the text field is
    // empty again.
    const QSignalBlocker quiet(cbbChooseMap);
    cbbChooseMap->clear();
    for (QStringView preset : presets) {
        // Each text goes to its sorted place, as in a sorted list control.
        int at = 0;
        while (at < cbbChooseMap->count() &&
               QString::compare(cbbChooseMap->itemText(at), preset, Qt::CaseInsensitive) <= 0)
            ++at;
        cbbChooseMap->insertItem(at, preset.toString());
    }
    cbbChooseMap->setCurrentIndex(-1);
    cbbChooseMap->clearEditText();
}

// A pick from the list shows the picked text, which is a change of the text,
// and then reports the pick (the click), both while the one mouse click or
// key press that picked is handled. The preset is applied once: by the
// change, or by the click when the pick left the text as it was.
void frmMapchoose::cbbChooseMap_Change()
{
    ApplyPreset();
    m_appliedByChange = true;
    QTimer::singleShot(0, this, [this] { m_appliedByChange = false; });
}

void frmMapchoose::cbbChooseMap_Click()
{
    if (!m_appliedByChange)
        ApplyPreset();
}

void frmMapchoose::ApplyPreset()
{
    const std::optional<Preset> preset = readPreset(cbbChooseMap->currentText());
    if (!preset)
        return;
    // The options window shows and stores the defaults: it is loaded, hidden,
    // to take the preset's.
    WindowRegistry::current().window(WindowId::Options);
    form<frmMain>()->setup()->applyPreset(*preset);
}

void frmMapchoose::cmdOk_Click()
{
    WindowRegistry::current().hide<frmMapchoose>();
    WindowRegistry::current().show<frmMain>();
}

// Announces the next map of the selected mode's rotation and applies its
// preset. The store keeps the next position of each mode, so every mode goes
// on where it stopped, across runs too.
//
// Stored positions come only from this handler, unless the store was changed
// from outside; such values must not stop the program:
// - a text that text-to-integer cannot read (not a number, or beyond 16 bits)
//   counts as position 1, so that mode starts again at its first map;
// - a position outside the rotation is silent and applies nothing, but still
//   climbs by one (0 and below reach 1, above the last map it keeps growing);
// - 32767, which cannot be counted up in 16 bits, is followed by 1.
// Every press reads all three positions, and writes only the selected mode's.
void frmMapchoose::HKMapSwitch_HotkeyPressed()
{
    const int sixVsSix = storedRotationPosition(ReadSetting(SettingKeys::tcheck));
    const int threeVsThree = storedRotationPosition(ReadSetting(SettingKeys::scheck));
    const int standard = storedRotationPosition(ReadSetting(SettingKeys::ccheck));
    if (opt6vs6->isChecked())
        stepRotation(sixVsSixRotation, sixVsSix, SettingKeys::tcheck);
    if (opt3vs3->isChecked())
        stepRotation(threeVsThreeRotation, threeVsThree, SettingKeys::scheck);
    if (optStandard->isChecked())
        stepRotation(standardRotation, standard, SettingKeys::ccheck);
}

void frmMapchoose::stepRotation(std::span<const RotationStop> rotation, int position,
                                const SettingKey &key)
{
    if (const RotationStop *stop = rotationStop(rotation, position)) {
        PlayCue(stop->cue);
        // A change of the text runs ApplyPreset; the text already shown is no
        // change and applies nothing.
        cbbChooseMap->setEditText(stop->preset.toString());
    }
    WriteSetting(key, integerToText(nextRotationPosition(rotation, position)));
}
