#include "countdownlabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CountdownLabel::CountdownLabel(QWidget *parent) : QLabel(parent) {}

void CountdownLabel::paintEvent(QPaintEvent *)
{
    const Look look = currentLook();
    if (!(look == keptLook) || kept.size() > 256) {
        kept.clear();
        keptLook = look;
    }
    auto found = kept.constFind(text());
    if (found == kept.cend())
        found = kept.insert(text(), draw());
    QPainter painter(this);
    painter.drawPixmap(0, 0, *found);
}

CountdownLabel::Look CountdownLabel::currentLook() const
{
    return {size(),       devicePixelRatioF(), isEnabled(),    palette().cacheKey(),
            font(),       alignment(),         indent(),       margin(),
            frameStyle(), lineWidth(),         midLineWidth(), style()};
}

// The label as QLabel draws plain text: the ground, the frame, and the text
// in the foreground colour inside the frame, the margin and the indent.
QPixmap CountdownLabel::draw()
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(autoFillBackground() ? palette().color(backgroundRole()) : Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font());
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const Qt::LayoutDirection direction =
        text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags =
        QStyle::visualAlignment(direction, alignment()) |
        (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, textRect(direction), flags, option.palette, isEnabled(), text(),
                          foregroundRole());
    return pixmap;
}

// Where QLabel puts plain text: the contents less the margin, and less the
// indent on the aligned sides. A framed label without an indent of its own
// is indented by half an "x".
QRect CountdownLabel::textRect(Qt::LayoutDirection direction) const
{
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indent = this->indent();
    if (indent < 0 && frameWidth())
        indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
        if (align & Qt::AlignLeft)
            rect.setLeft(rect.left() + indent);
        if (align & Qt::AlignRight)
            rect.setRight(rect.right() - indent);
        if (align & Qt::AlignTop)
            rect.setTop(rect.top() + indent);
        if (align & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}
