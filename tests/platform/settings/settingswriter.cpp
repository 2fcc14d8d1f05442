// Another program that writes the settings through the program's own store,
// in the user's configuration folder ($XDG_CONFIG_HOME):
//
//   settingswriter Key=text ...   writes each pair once and ends
//   settingswriter --burst        writes without end: each of the ten keys in
//                                 turn goes from "old" to "new" or back
//
// Every write is printed as "Key=text" on a line of its own once WriteSetting
// has returned, so whoever kills the program knows what it had written.
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void report(const QString &key, const QString &text)
{
    std::printf("%s=%s\n", qUtf8Printable(key), qUtf8Printable(text));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    if (arguments == QStringList{QStringLiteral("--burst")}) {
        for (std::size_t n = 0;; ++n) {
            const SettingKey &key = SettingKeys::all[n % SettingKeys::all.size()];
            const QString text =
                ReadSetting(key) == u"old" ? QStringLiteral("new") : QStringLiteral("old");
            WriteSetting(key, text);
            report(key.name.toString(), text);
        }
    }

    for (const QString &pair : arguments) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 1)
            return 2;
        WriteSetting(SettingsApplication.toString(), SettingsSection.toString(), pair.left(equals),
                     pair.mid(equals + 1));
        report(pair.left(equals), pair.mid(equals + 1));
    }
    return 0;
}
