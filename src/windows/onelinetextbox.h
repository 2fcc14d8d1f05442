#pragma once

#include <QLineEdit>

// The one-line text box of the windows.
//
// maxLength limits what the user enters: typed, pasted, dropped or committed
// by an input method, only as much as fits within maxLength characters goes
// in, and nothing where the box is full already; deleting always works. A
// text that the program sets (a stored value, a default spawn time) is kept
// whole, however long: cutting it would change a value behind the user's
// back. (QLineEdit's own limit cuts both; this class shadows it.)
//
// A key that is a shortcut of one of the window's menu items goes to that
// item, not to the box: Ctrl+Z is the main window's Exit, not the box's Undo.
class OneLineTextBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

public:
    explicit OneLineTextBox(QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

protected:
    bool event(QEvent *event) override;

private:
    class TypingLimit;
    friend class TypingLimit;

    bool isShortcutOfWindow(const QKeySequence &key) const;

    int m_maxLength = 32767;
    // The text before the change that is being checked.
    QString m_shownText;
};
