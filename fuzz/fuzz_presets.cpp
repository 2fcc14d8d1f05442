// The preset field split, and ApplyPreset on the real map chooser with the
// real options and main windows (offscreen, message boxes and sounds
// recorded, settings in a temporary folder).
//
// Input: the first line (up to the first LF) names the team chosen on the
// main window, "allies" or "axis" (anything else: none); the rest is the text
// that goes into the chooser's combo box, as the map rotation assigns it. An
// input without LF is all text, with no team.

#include "app/application.h"
#include "countdown/numerictext.h"
#include "fuzzcheck.h"
#include "presets/presets.h"
#include "programfixture.h"
#include "settings/settingsstore.h"
#include "windows/frmmain.h"
#include "windows/frmmapchoose.h"
#include "windows/frmoptionsmenu.h"

#include <QApplication>
#include <QSignalBlocker>
#include <cstdlib>

namespace {

struct Program
{
    Program(int &argc, char **argv) : app(argc, argv) { setUpApplication(app); }

    QApplication app;
    ProgramFixture fixture;
};

Program *program = nullptr;

void checkFields(const QString &text)
{
    const QStringList fields = presetFields(text);
    const auto shown = [&] { return quoted(text) + QStringLiteral(" -> ") + quoted(fields); };
    FUZZ_CHECK(fields.join(u' ') == text, shown());
    FUZZ_CHECK(fields.size() == text.count(u' ') + 1, shown());
    for (const QString &field : fields)
        FUZZ_CHECK(!field.contains(u' '), shown());
}

// No team, the options window's install defaults, 12 in the spawn time box and
// an empty combo box, then the input's team: every input starts alike.
void startFrom(frmMain *main, frmOptionsmenu *options, frmMapchoose *chooser, QStringView team)
{
    for (QRadioButton *option : {main->optAlliesTeam, main->optAxisTeam}) {
        const QSignalBlocker quiet(option);
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    options->txtAlliesSpawndef->setText(SettingKeys::Alliesspw.defaultText.toString());
    options->txtAxisSpawndef->setText(SettingKeys::Axisspw.defaultText.toString());
    main->txtNewSpawnTime->setText(QStringLiteral("12"));
    chooser->cbbChooseMap->clearEditText();
    if (team == u"allies")
        main->optAlliesTeam->setChecked(true);
    else if (team == u"axis")
        main->optAxisTeam->setChecked(true);
}

void checkApplyPreset(QStringView team, const QString &text)
{
    frmMapchoose *chooser = form<frmMapchoose>();
    frmOptionsmenu *options = form<frmOptionsmenu>();
    frmMain *main = form<frmMain>();
    ProgramFixture &fixture = program->fixture;
    startFrom(main, options, chooser, team);

    const QString allies = options->txtAlliesSpawndef->text();
    const QString axis = options->txtAxisSpawndef->text();
    const QString spawnTime = main->txtNewSpawnTime->text();
    const QString countdown = main->lblShowEnemySpawn->text();
    fixture.settings.writes.clear();
    fixture.messages.boxes.clear();

    chooser->cbbChooseMap->setEditText(text);

    const QString inBox = chooser->cbbChooseMap->currentText();
    const QStringList fields = presetFields(inBox);
    const auto shown = [&] {
        return QStringLiteral("team %1, text %2, fields %3")
            .arg(team.toString(), quoted(text), quoted(fields));
    };
    FUZZ_CHECK(inBox == text, shown() + QStringLiteral(", in the box ") + quoted(inBox));

    if (fields.size() < 5) {
        FUZZ_CHECK(options->txtAlliesSpawndef->text() == allies, shown());
        FUZZ_CHECK(options->txtAxisSpawndef->text() == axis, shown());
        FUZZ_CHECK(fixture.settings.writes.isEmpty(), shown());
        FUZZ_CHECK(main->txtNewSpawnTime->text() == spawnTime, shown());
        FUZZ_CHECK(main->lblShowEnemySpawn->text() == countdown, shown());
        FUZZ_CHECK(fixture.messages.boxes.isEmpty(), shown());
        return;
    }

    // The two defaults take fields 2 and 4 whole, and are stored at once.
    const QString newAllies = options->txtAlliesSpawndef->text();
    const QString newAxis = options->txtAxisSpawndef->text();
    const auto boxes = [&] {
        return shown() + QStringLiteral(", boxes %1 %2").arg(quoted(newAllies), quoted(newAxis));
    };
    FUZZ_CHECK(newAllies == fields[2], boxes());
    FUZZ_CHECK(newAxis == fields[4], boxes());
    FUZZ_CHECK(ReadSetting(SettingKeys::Alliesspw) == newAllies, boxes());
    FUZZ_CHECK(ReadSetting(SettingKeys::Axisspw) == newAxis, boxes());

    // The enemy's default reaches the spawn time box when a team is chosen;
    // the box keeps only a number.
    if (team != u"allies" && team != u"axis") {
        FUZZ_CHECK(main->txtNewSpawnTime->text() == spawnTime, boxes());
    } else {
        const QString enemy = team == u"allies" ? newAxis : newAllies;
        FUZZ_CHECK(main->txtNewSpawnTime->text() == (isNumeric(enemy) ? enemy : QString()),
                   boxes() + QStringLiteral(", spawn time ") +
                       quoted(main->txtNewSpawnTime->text()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The windows need no screen; an X display would only slow them down.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_presets";
    static char *argv[] = {name, nullptr};
    program = new Program(argc, argv);
    // Gone before Qt's own globals, as in a test's main, so that the leak
    // checker at the end sees what the windows held given back.
    std::atexit([] { delete program; });
    // Loaded before the first input, so that what they set up once does not
    // count against it.
    form<frmMapchoose>();
    form<frmOptionsmenu>();
    form<frmMain>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QString team = end < 0 ? QString() : QString::fromUtf8(bytes.left(end));
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.mid(end + 1));

    checkFields(text);
    checkApplyPreset(team, text);
    return 0;
}
