#include "onelinetextbox.h"

#include <QAction>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

// QLineEdit asks its validator about every change of the text before it
// takes it. A change that the user makes leaves the box modified; setText()
// leaves it unmodified, and so a text from the program passes whole.
class OneLineTextBox::TypingLimit final : public QValidator
{
public:
    explicit TypingLimit(OneLineTextBox *box) : QValidator(box), m_box(box) {}

    State validate(QString &input, int &position) const override
    {
        const QString &before = m_box->m_shownText;
        const qsizetype limit = m_box->m_maxLength;
        if (!m_box->isModified() || input.size() <= limit || input == before)
            return Acceptable;
        // What the change kept of the text before it: a common beginning and
        // a common end. The rest of the input is what it added.
        qsizetype head = 0;
        while (head < before.size() && head < input.size() && before[head] == input[head])
            ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < input.size() - head &&
               before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
            ++tail;
        const qsizetype added = input.size() - head - tail;
        if (added == 0)
            return Acceptable; // it only deleted
        const qsizetype room = limit - (head + tail);
        if (room <= 0)
            return Invalid; // the box is full: the change is refused
        input.remove(head + room, added - room);
        position = int(head + room);
        return Acceptable;
    }

private:
    OneLineTextBox *m_box;
};

OneLineTextBox::OneLineTextBox(QWidget *parent) : QLineEdit(parent)
{
    // Connected first, so it sees every change before anyone else.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_shownText = text; });
    setValidator(new TypingLimit(this));
}

bool OneLineTextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        isShortcutOfWindow(QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()))) {
        // Not claimed by the box, so the shortcut runs its item.
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

bool OneLineTextBox::isShortcutOfWindow(const QKeySequence &key) const
{
    const QList<QAction *> actions = window()->findChildren<QAction *>();
    return std::any_of(actions.cbegin(), actions.cend(), [&](const QAction *action) {
        return action->isEnabled() && action->shortcuts().contains(key);
    });
}
