#include "frmoptionsmenu.h"

#include "countdown/numerictext.h"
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
    connect(Saveoptions, &QPushButton::clicked, this, &frmOptionsmenu::Saveoptions_Click);
    connect(Installdef, &QPushButton::clicked, this, &frmOptionsmenu::Installdef_Click);
}

std::array<CheckBox *, 5> frmOptionsmenu::checkBoxes() const
{
    return {Check1, Check2, Check3, Check4, Check5};
}

void frmOptionsmenu::formLoad()
{
    const auto boxes = checkBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const SettingKey &key = SettingKeys::checks[i];
        const IntegerResult stored = textToInteger(ReadSetting(key));
        // Only a file edited by hand holds anything but 0, 1 or 2: the box then
        // takes the default, and "Save" writes that over it.
        const bool isValue = stored.ok() && stored.value >= 0 && stored.value <= 2;
        boxes[i]->setValue(isValue ? stored.value : textToInteger(key.defaultText).value);
    }
    // The boxes are empty, so a stored text other than the empty one is a
    // change, and its handler writes it back at once.
    txtAlliesSpawndef->setText(ReadSetting(SettingKeys::Alliesspw));
    txtAxisSpawndef->setText(ReadSetting(SettingKeys::Axisspw));
}

void frmOptionsmenu::txtAlliesSpawndef_Change()
{
    WriteSetting(SettingKeys::Alliesspw, txtAlliesSpawndef->text());
}

void frmOptionsmenu::txtAxisSpawndef_Change()
{
    WriteSetting(SettingKeys::Axisspw, txtAxisSpawndef->text());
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
