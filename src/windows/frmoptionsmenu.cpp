#include "frmoptionsmenu.h"

#include "countdown/countdown.h"
#include "countdown/numerictext.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"

namespace {

// The options as the store holds them, which a load of the window shows.
CountdownOptions storedOptions()
{
    CountdownOptions stored;
    for (std::size_t i = 0; i < stored.warningSwitches.size(); ++i) {
        const SettingKey &key = SettingKeys::checks[i];
        const IntegerResult value = textToInteger(ReadSetting(key));
        // Only a file edited by hand holds anything but 0, 1 or 2: the box then
        // takes the default, and "Save" writes that over it.
        const bool isValue = value.ok() && value.value >= 0 && value.value <= 2;
        stored.warningSwitches[i] = isValue ? value.value : textToInteger(key.defaultText).value;
    }
    stored.alliesSpawnTime = ReadSetting(SettingKeys::Alliesspw);
    stored.axisSpawnTime = ReadSetting(SettingKeys::Axisspw);
    return stored;
}

} // namespace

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
        connect(box, &QCheckBox::stateChanged, this, &frmOptionsmenu::publish);
    connect(Saveoptions, &QPushButton::clicked, this, &frmOptionsmenu::Saveoptions_Click);
    connect(Installdef, &QPushButton::clicked, this, &frmOptionsmenu::Installdef_Click);
}

std::array<CheckBox *, 5> frmOptionsmenu::checkBoxes() const
{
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
    const CountdownOptions stored = storedOptions();
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setValue(stored.warningSwitches[i]);
    // The boxes are empty, so a stored text other than the empty one is a
    // change, and its handler writes it back at once.
    txtAlliesSpawndef->setText(stored.alliesSpawnTime);
    txtAxisSpawndef->setText(stored.axisSpawnTime);
    m_loaded = true;
    publish();
}

void frmOptionsmenu::formUnload()
{
    // Once the window is gone the countdown follows the store again, as the
    // window's next load would show it.
    if (frmMain *main = WindowRegistry::current().loadedWindow<frmMain>())
        main->countdown()->setOptions(storedOptions());
}

void frmOptionsmenu::publish()
{
    if (m_loaded)
        form<frmMain>()->countdown()->setOptions(options());
}

void frmOptionsmenu::txtAlliesSpawndef_Change()
{
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    publish();
}

void frmOptionsmenu::txtAxisSpawndef_Change()
{
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    publish();
}

void frmOptionsmenu::Saveoptions_Click()
{
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        WriteSetting(SettingKeys::checks[i], integerToText(boxes[i]->value()));
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    form<frmMain>()->RefreshEnemySpawnTime();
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
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
    txtAxisSpawndef->setText(SettingKeys::Axisspw.defaultText.toString());
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
    form<frmMain>()->RefreshEnemySpawnTime();
}
