#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// The folder for pictures that tests make: the variable VORLENT_RENDER_DIR,
// or "renders" beside the test executable. Made if need be.
QString renderFolder();

// Saves a picture of the widget as PNG into the render folder, so the look of
// every window can be checked by eye, and checks it against its committed
// picture (see below). Returns the file's path, empty when it was not saved.
QString saveRender(QWidget *widget, const QString &name);
QString saveRender(const QImage &picture, const QString &name);

// Some renders are committed under docs/ for the README and the AppStream
// data (screenshot-main, frmHotkeys, and the composited overlay's corner).
// Saving one of them fails the running test when the committed picture's
// pixels differ, with the command that refreshes the pictures; with the
// variable VORLENT_REFRESH_PICTURES=1 (scripts/screenshots.sh) the render
// replaces the committed picture instead. A render whose moment varies (the
// overlay's count) is true when the committed picture is any of the moments
// seen: pass them as alsoTrue.
void checkCommittedPicture(const QString &name, const QImage &picture,
                           const QList<QImage> &alsoTrue = {});
