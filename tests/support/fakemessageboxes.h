#pragma once

#include "windows/messagebox.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every message box instead of showing it, and returns at once.
// Installed for its lifetime.
class FakeMessageBoxes final : public MessageBoxOutput
{
public:
    struct Box
    {
        QString text;
        MsgBoxStyle style;
        QString title;
        bool operator==(const Box &) const = default;
    };

    FakeMessageBoxes();
    ~FakeMessageBoxes() override;

    void show(const QString &text, MsgBoxStyle style, const QString &title) override;

    // Runs while the box is "open", as a user's action would.
    std::function<void(const Box &)> onShow;

    QList<Box> boxes;
    QStringList texts() const;
};
