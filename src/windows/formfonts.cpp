/*
 * Walks all widgets below a window, nested ones too, and replaces the point size alone in fonts of
 * controls with "pointSizeF".
 */
#include "formfonts.h"

#include <QWidget>

void applyPointSizes(QWidget *window)
{
    const auto controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const QVariant points = control->property("pointSizeF");
        if (!points.isValid())
            continue;
        QFont font = control->font();
        font.setPointSizeF(points.toDouble());
        control->setFont(font);
    }
}
