#pragma once

#include "xdriver.h"

#include <QString>
#include <optional>
#include <string>

// The program's windows as the X server shows them, and the way from its start
// to its main window.
namespace ProgramWindows {
inline const QString Splash = QStringLiteral("Starting  Vorlent - please wait...");
inline const QString Chooser = QStringLiteral("Vorlent - Choose map");
inline const QString Main = QStringLiteral("Vorlent - made by Kestrum");
inline const QString About = QStringLiteral("Vorlent - made by Kestrum");
inline const QString Options = QStringLiteral("Options - Default");
inline const QString HowToUse = QStringLiteral("Vorlent - How to use");
inline const QString HotkeyInfo = QStringLiteral("Vorlent - Hotkey Info");
inline const QString NoTeam = QStringLiteral("LOL, please choose your team first...");
} // namespace ProgramWindows

// The title of the baseline program's window (bench/minimalwindow.cpp).
inline const QString MinimalWindowTitle = QStringLiteral("Minimal Qt window");

struct ProgramStart
{
    std::optional<XDriver::Mapped> splash;
    std::optional<XDriver::Mapped> main;
    // Empty when all went as a user would do it; otherwise what went wrong.
    std::string problem;
};

// For a program that has just been started: waits for its splash window,
// presses "Start" the moment it is mapped, then the chooser's "Ok" the moment
// that is mapped, and waits for the main window.
ProgramStart openMainWindow(XDriver &x);

// Replaces the program's settings file with this INI text, in the settings
// folder $XDG_CONFIG_HOME, which must be a private one. False, with the reason
// in problem, when it is not set.
bool writeProgramSettings(const std::string &contents, std::string &problem);
