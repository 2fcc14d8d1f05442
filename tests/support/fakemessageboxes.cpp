/*
 * Sets itself as the message box output when constructed and sets null when destroyed, not an
 * earlier output, so lifetimes must not overlap.
 */
#include "fakemessageboxes.h"

FakeMessageBoxes::FakeMessageBoxes()
{
    setMessageBoxOutput(this);
}

FakeMessageBoxes::~FakeMessageBoxes()
{
    setMessageBoxOutput(nullptr);
}

void FakeMessageBoxes::show(const QString &text, MsgBoxStyle style, const QString &title)
{
    boxes.append({text, style, title});
    // Recorded before the handler runs, which can thus find its own box in the list.
    if (onShow)
        onShow(boxes.last());
}

QStringList FakeMessageBoxes::texts() const
{
    QStringList result;
    for (const Box &box : boxes)
        result.append(box.text);
    return result;
}
