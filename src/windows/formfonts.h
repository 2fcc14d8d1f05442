#pragma once

class QWidget;

// Qt Designer keeps a font's size in whole points. A control designed at a
// fraction of a point (11.25) carries that size in its form as the property
// "pointSizeF" too; this gives the window's controls their sizes.
void applyPointSizes(QWidget *window);
