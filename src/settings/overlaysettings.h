#pragma once

#include <QString>
#include <QStringView>

// The countdown shown over games: whether it shows, where and how big. These
// live in a section of their own, "Overlay", of the same settings file:
//
//   [Overlay]
//   Shown=1             "1" shown, "0" not
//   Corner=TopRight     TopLeft, Top, TopRight, BottomLeft, Bottom, BottomRight
//   Size=Medium         Small, Medium, Large
//   Details=0           "1" with a line for the enemy team and the map
//
// A key that is absent, or whose text names none of its choices, reads as its
// default (the values of OverlaySettings{}), so a hand-edited file never
// keeps the overlay from working; it is not written back until the user
// chooses.

inline constexpr QStringView OverlaySection = u"Overlay";

// The corners and the middles of the top and bottom edges of the screen.
enum class OverlayCorner
{
    TopLeft,
    Top,
    TopRight,
    BottomLeft,
    Bottom,
    BottomRight,
};

enum class OverlaySize
{
    Small,
    Medium,
    Large,
};

struct OverlaySettings
{
    bool shown = false;
    OverlayCorner corner = OverlayCorner::TopRight;
    OverlaySize size = OverlaySize::Medium;
    bool details = false;

    bool operator==(const OverlaySettings &) const = default;
};

OverlaySettings ReadOverlaySettings();

// Each writes its one key.
void WriteOverlayShown(bool shown);
void WriteOverlayCorner(OverlayCorner corner);
void WriteOverlaySize(OverlaySize size);
void WriteOverlayDetails(bool details);
