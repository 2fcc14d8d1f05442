#pragma once

#include <QString>

class QWidget;

// The folder for pictures that tests make: the variable VORLENT_RENDER_DIR,
// or "renders" beside the test executable. Made if need be.
QString renderFolder();

// Saves a picture of the widget as PNG into the render folder (the variable
// VORLENT_RENDER_DIR, or "renders" beside the test executable), so the look
// of every window can be checked by eye. Returns the file's path.
QString saveRender(QWidget *widget, const QString &name);
