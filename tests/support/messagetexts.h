#pragma once

#include <QString>

// The program's fixed message box texts and titles, as the tests expect them:
// written out once here rather than taken from the program, so a changed text
// in the program fails the tests. A box without a title of its own has the
// program's title.
namespace MessageTexts {

inline const QString DefaultTitle = QStringLiteral("Vorlent");

// The main window: Start without a team, a tick without a time, the spawn time box.
inline const QString NoTeam = QStringLiteral("Please choose your team first...");
inline const QString NoTeamTitle = QStringLiteral("LOL, please choose your team first...");
inline const QString NoTime = QStringLiteral("Please set a time first...");
inline const QString NoTimeTitle = QStringLiteral("LOL, please choose a time...");
inline const QString OnlyNumbers = QStringLiteral("Please, only use numbers from 1 to 99");
inline const QString UnderOneSecond = QStringLiteral("Please don't use a number under 1 second");

// A count that cannot be counted down any further stops the countdown.
inline QString cannotCount(const QString &count)
{
    return QStringLiteral("Cannot count down from \"%1\": the countdown has been stopped.")
        .arg(count);
}

// The splash window of a second instance.
inline const QString AlreadyRunning = QStringLiteral("This program is already running !");
inline const QString AlreadyRunningTitle = QStringLiteral("Error Vorlent - Already running");

} // namespace MessageTexts
