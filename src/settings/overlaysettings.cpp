/*
 * Turns the overlay's settings into texts of their section and back. Reading goes through stored
 * and then readSwitch or readChoice, which fall back to the default passed in; writing goes
 * through write, with nameOf giving a choice its text. Both directions share the name tables, so a
 * written choice is found again on reading.
 */
#include "overlaysettings.h"

#include "settings/settingsstore.h"

#include <array>
#include <utility>

namespace {

// Every enumerator needs a row: without one its name would read as the default, and nameOf would
// find no text for it.
constexpr std::array cornerNames{
    std::pair{OverlayCorner::TopLeft, u"TopLeft"},
    std::pair{OverlayCorner::Top, u"Top"},
    std::pair{OverlayCorner::TopRight, u"TopRight"},
    std::pair{OverlayCorner::BottomLeft, u"BottomLeft"},
    std::pair{OverlayCorner::Bottom, u"Bottom"},
    std::pair{OverlayCorner::BottomRight, u"BottomRight"},
};

constexpr std::array sizeNames{
    std::pair{OverlaySize::Small, u"Small"},
    std::pair{OverlaySize::Medium, u"Medium"},
    std::pair{OverlaySize::Large, u"Large"},
};

// The stored text of a key; an absent key reads as the empty text, which is
// no choice either.
QString stored(QStringView key)
{
    return ReadSetting(SettingsApplication.toString(), OverlaySection.toString(), key.toString(),
                       QString())
        .trimmed();
}

void write(QStringView key, QStringView text)
{
    WriteSetting(SettingsApplication.toString(), OverlaySection.toString(), key.toString(),
                 text.toString());
}

bool readSwitch(QStringView key, bool defaultValue)
{
    const QString text = stored(key);
    // Only the exact digits count; a text such as "true" gives the default.
    if (text == u"1")
        return true;
    if (text == u"0")
        return false;
    return defaultValue;
}

// The choice whose name the stored text is, in any letter case.
template <class Choice, std::size_t N>
Choice readChoice(QStringView key, const std::array<std::pair<Choice, const char16_t *>, N> &names,
                  Choice defaultValue)
{
    const QString text = stored(key);
    for (const auto &[choice, name] : names) {
        if (text.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return choice;
    }
    return defaultValue;
}

template <class Choice, std::size_t N>
QStringView nameOf(Choice choice, const std::array<std::pair<Choice, const char16_t *>, N> &names)
{
    for (const auto &[each, name] : names) {
        if (each == choice)
            return name;
    }
    // Reached only by a value without a row in the table, which is undefined behaviour; callers
    // must pass a listed enumerator.
    Q_UNREACHABLE();
}

} // namespace

OverlaySettings ReadOverlaySettings()
{
    // The member initialisers of OverlaySettings are the one source of the defaults. The values
    // below fill the struct by position, so they must keep the order of its members.
    const OverlaySettings defaults;
    return {
        readSwitch(u"Shown", defaults.shown),
        readChoice(u"Corner", cornerNames, defaults.corner),
        readChoice(u"Size", sizeNames, defaults.size),
        readSwitch(u"Details", defaults.details),
    };
}

void WriteOverlayShown(bool shown)
{
    write(u"Shown", shown ? u"1" : u"0");
}

void WriteOverlayCorner(OverlayCorner corner)
{
    write(u"Corner", nameOf(corner, cornerNames));
}

void WriteOverlaySize(OverlaySize size)
{
    write(u"Size", nameOf(size, sizeNames));
}

void WriteOverlayDetails(bool details)
{
    write(u"Details", details ? u"1" : u"0");
}
