// The fonts shipped in the "fonts" folder beside the program (Windows).

#include "shippedfonts.h"

#include "platform/programfolder.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

struct ShippedFamily
{
    QString family;
    QString fileStem; // <stem>.ttf or .otf, and <stem>-<style> for its styles
    QString suffix;
    // An empty style stands for the bare stem, without a hyphen.
    QStringList styles;
};

} // namespace

// Needs the QGuiApplication to exist, since the font database depends on it.
void addShippedFonts()
{
    const QList<ShippedFamily> families{
        {"Comic Neue", "ComicNeue", ".otf", {"Regular", "Bold", "Italic", "BoldItalic"}},
        {"Liberation Sans", "LiberationSans", ".ttf", {"Regular", "Bold", "Italic", "BoldItalic"}},
        {"DejaVu Sans", "DejaVuSans", ".ttf", {"", "Bold"}},
        {"DejaVu Serif", "DejaVuSerif", ".ttf", {"", "Bold", "Italic", "BoldItalic"}},
    };
    const QString folder = programFile(programFolder(), u"fonts");
    const QStringList installed = QFontDatabase::families();
    for (const ShippedFamily &shipped : families) {
        // The whole family is skipped when its name is installed, whichever styles the system has.
        if (installed.contains(shipped.family, Qt::CaseInsensitive))
            continue;
        for (const QString &style : shipped.styles) {
            // "DejaVuSans" with "" gives DejaVuSans.ttf, and with "Bold" DejaVuSans-Bold.ttf.
            const QString stem = style.isEmpty() ? shipped.fileStem : shipped.fileStem + u'-' + style;
            // A file that cannot be loaded yields -1 here, and the loop goes on to the next style.
            QFontDatabase::addApplicationFont(folder + u'/' + stem + shipped.suffix);
        }
    }
}
