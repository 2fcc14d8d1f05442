#include "frmmapchoose.h"

#include "artwork/artwork.h"
#include "presets/presets.h"
#include "windows/frmmain.h"
#include "windows/frmoptionsmenu.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>

frmMapchoose::frmMapchoose()
{
    setupUi(this);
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
    connect(cbbChooseMap, &QComboBox::editTextChanged, this, &frmMapchoose::ApplyPreset);
    connect(cbbChooseMap, &QComboBox::activated, this, &frmMapchoose::ApplyPreset);
    connect(cmdOk, &QPushButton::clicked, this, &frmMapchoose::cmdOk_Click);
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

void frmMapchoose::ApplyPreset()
{
    const QStringList fields = presetFields(cbbChooseMap->currentText());
    // A text being typed or deleted is no preset yet.
    if (fields.size() < 5)
        return;
    frmOptionsmenu *options = form<frmOptionsmenu>();
    options->txtAlliesSpawndef->setText(fields.at(2));
    options->txtAxisSpawndef->setText(fields.at(4));
    form<frmMain>()->RefreshEnemySpawnTime();
}

void frmMapchoose::cmdOk_Click()
{
    WindowRegistry::current().hide<frmMapchoose>();
    WindowRegistry::current().show<frmMain>();
}
