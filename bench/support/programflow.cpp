#include "programflow.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// The middle of the splash window's "Start" button (cmdTry) and of the
// chooser's "Ok" button (cmdOk), in their windows.
constexpr int SplashStartX = 408, SplashStartY = 280;
constexpr int ChooserOkX = 392, ChooserOkY = 138;

} // namespace

ProgramStart openMainWindow(XDriver &x)
{
    ProgramStart start;
    start.splash = x.waitForMap(ProgramWindows::Splash, 10s);
    if (!start.splash) {
        start.problem = "the splash window was not mapped within 10 s";
        return start;
    }
    // "Start" has the focus in the splash window: once the window has the
    // keyboard, the space bar presses it.
    x.focus(start.splash->window);
    x.tapKey(XK_space);
    auto chooser = x.waitForMap(ProgramWindows::Chooser, 3s);
    if (!chooser) {
        start.problem = "the space bar did not press \"Start\" in the splash window; clicked it";
        x.click(start.splash->window, SplashStartX, SplashStartY);
        chooser = x.waitForMap(ProgramWindows::Chooser, 10s);
    }
    if (!chooser) {
        start.problem = "the map chooser was not mapped after \"Start\"";
        return start;
    }
    x.click(chooser->window, ChooserOkX, ChooserOkY);
    start.main = x.waitForMap(ProgramWindows::Main, 10s);
    if (!start.main)
        start.problem = "the main window was not mapped after the chooser's \"Ok\"";
    return start;
}

bool writeProgramSettings(const std::string &contents, std::string &problem)
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (!config || !*config) {
        problem = "XDG_CONFIG_HOME is not set; the program would use the user's own settings";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(config) / "Vorlent";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Vorlent.conf") << contents;
    return true;
}
