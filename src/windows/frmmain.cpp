#include "frmmain.h"

#include "countdown/countdowntick.h"
#include "countdown/numerictext.h"
#include "platform/deadlinetimer.h"
#include "platform/messagebox.h"
#include "platform/programfolder.h"
#include "platform/sound/mdlplayanduse.h"

#include <QLayout>

frmMain::frmMain() : SpawnTimer(new DeadlineTimer(this))
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SpawnTimer->setObjectName(QStringLiteral("SpawnTimer"));

    connect(cmdStart, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmMain::cmdStop_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(mnuStart, &QAction::triggered, this, &frmMain::cmdStart_Click);
    connect(mnuStop, &QAction::triggered, this, &frmMain::cmdStop_Click);
    connect(mnuReset, &QAction::triggered, this, &frmMain::cmdReset_Click);
    connect(txtNewSpawnTime, &QLineEdit::textChanged, this, &frmMain::txtNewSpawnTime_Change);
    connect(SpawnTimer, &DeadlineTimer::timeout, this, &frmMain::SpawnTimer_Timer);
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
    lblShowEnemySpawn->setText(txtNewSpawnTime->text());
    txtNewSpawnTime->setEnabled(false);
    setOptionsMenuEnabled(false);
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
        const TickOutcome outcome = CountdownTick({lblShowEnemySpawn->text(),
                                                   txtNewSpawnTime->text(), warningSwitches(),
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
    // Until the options window exists every warning is on.
    return {1, 1, 1, 1, 1};
}
