#pragma once

#include <QImage>
#include <QString>
#include <array>

// The program's pictures, drawn here in code. Each function draws its picture
// on the first call and returns the kept copy afterwards. All pictures are
// QImage, so they outlive the application object and need no window system;
// widgets take them through QPixmap::fromImage(). The first call needs a
// QGuiApplication, because the lettering needs the font database.

// The sizes of the program icon: the 32 px original that every window
// carries, and the larger renders installed for the desktop's menus.
inline constexpr std::array<int, 5> programIconSizes{32, 48, 64, 128, 256};

// The 32 x 32 program icon: the maker's mark "KS" in bold red capitals on a
// dark cyan ground, in the colours of the 16-colour palette only.
QImage programIcon();

// The program icon's design drawn at size x size pixels: the 32 px picture at
// 32 and below, smooth edges above.
QImage programIconAt(int size);


// 123 x 76: "Start" in green italic serif letters on red. The word lies
// within the centred 97 x 41 pixels, so a button that shows the picture
// centred and clipped at its own size still shows the whole word.
QImage startButtonPicture();

// 123 x 76: "Stop" in dark grey italic serif letters on blue, laid out as
// startButtonPicture().
QImage stopButtonPicture();

// 104 x 78, transparent ground: a stopwatch over two crossed arrows.
QImage emblemPicture();

// 419 x 300, 24 bits of colour per pixel (kept in the 32-bit words that the
// screen takes, so that showing it needs no conversion), green ground: the
// maker's marks, "Version" and the program's version, the maker's name,
// "proudly presents" and the program's name between two clock faces. The
// lower right area, where the splash window's buttons lie, is plain ground.
QImage splashPicture();

// Draws the pictures above, the 32 px icon among them, into the folder as PNG
// files. The build runs it, and the program then loads the files from the
// "pictures" folder beside its executable instead of drawing at every start.
bool writePictures(const QString &folder);
