// Preset texts and rotation positions, the logic behind the map chooser.
//
// Input: the first line (up to the first LF) names the team that the window
// test of the same corpus (tests/ui/tst_frmmapchoose.cpp) chooses; the rest is
// the text that goes into the chooser's combo box. An input without LF is all
// text. Here the text is split into preset fields, and both the text and the
// first line are read as stored rotation positions, as a settings file edited
// by hand could hold them.

#include "fuzzcheck.h"
#include "presets/presets.h"
#include "presets/rotation.h"

#include <limits>

namespace {

void checkFields(const QString &text)
{
    const QStringList fields = presetFields(text);
    const auto shown = [&] { return quoted(text) + QStringLiteral(" -> ") + quoted(fields); };
    FUZZ_CHECK(fields.join(u' ') == text, shown());
    FUZZ_CHECK(fields.size() == text.count(u' ') + 1, shown());
    for (const QString &field : fields)
        FUZZ_CHECK(!field.contains(u' '), shown());
}

// From any stored text, pressing the rotation key again and again reaches the
// rotation's first map, and from there visits every map in order and starts
// again: no stored value stalls the rotation or counts past the 16-bit range.
void checkRotation(const char *mode, std::span<const RotationStop> rotation, const QString &text)
{
    const int stored = storedRotationPosition(text);
    const auto shown = [&](int position) {
        return QStringLiteral("%1, stored %2 read as %3, at position %4")
            .arg(QLatin1String(mode), quoted(text))
            .arg(stored)
            .arg(position);
    };
    int position = stored;
    int presses = 0;
    while (position != 1) {
        const int next = nextRotationPosition(rotation, position);
        // Outside the rotation a press is silent and only climbs by one.
        FUZZ_CHECK(rotationStop(rotation, position) != nullptr ||
                       next == (position == std::numeric_limits<qint16>::max() ? 1 : position + 1),
                   shown(position));
        FUZZ_CHECK(next >= std::numeric_limits<qint16>::min() &&
                       next <= std::numeric_limits<qint16>::max(),
                   shown(position));
        position = next;
        ++presses;
        FUZZ_CHECK(presses <= 65536, shown(position));
    }
    for (std::size_t stop = 0; stop < rotation.size(); ++stop) {
        FUZZ_CHECK(rotationStop(rotation, position) == &rotation[stop], shown(position));
        position = nextRotationPosition(rotation, position);
    }
    FUZZ_CHECK(position == 1, shown(position));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QString firstLine = end < 0 ? QString() : QString::fromUtf8(bytes.left(end));
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.mid(end + 1));

    checkFields(text);
    for (const QString &stored : {text, firstLine}) {
        checkRotation("6 vs 6", sixVsSixRotation, stored);
        checkRotation("3 vs 3", threeVsThreeRotation, stored);
        checkRotation("Standard", standardRotation, stored);
    }
    return 0;
}
