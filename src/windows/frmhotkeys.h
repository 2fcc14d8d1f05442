#pragma once

#include "platform/hotkeys/hotkeyaction.h"
#include "ui_frmhotkeys.h"
#include "windows/windowregistry.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class HotkeyDispatcher;
class HotkeyBindings;
class QKeyEvent;

// The Hotkeys window: one row per hotkey action with its key, and a button
// that takes the next key pressed, with the modifiers held, as the action's
// new key (Esc cancels, Backspace leaves the action without a key). A key
// that another action has, or that the hotkey back end cannot watch, is
// refused with a message that says why. New keys apply at once and are
// stored; "Back to defaults" restores the original keys. While the desktop
// chooses the keys (HotkeyStatus, followed as it changes), the window says so
// instead, and opens the desktop's own dialog where there is one.
class frmHotkeys : public QWidget, public Form, public Ui::frmHotkeys
{
    Q_OBJECT

public:
    frmHotkeys();
    ~frmHotkeys() override;

    // The key shown in the action's row, and its button.
    QLabel *keyLabel(HotkeyAction action) const { return row(action).key; }
    QPushButton *changeButton(HotkeyAction action) const { return row(action).change; }
    // The action whose button waits for a key, if one does.
    std::optional<HotkeyAction> takingKeyFor() const { return m_takingFor; }

    void cmdDefaults_Click();
    void cmdOk_Click();

protected:
    void formUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        HotkeyAction action;
        QLabel *key;
        QPushButton *change;
    };

    const Row &row(HotkeyAction action) const;
    void cmdChange_Click(HotkeyAction action);
    void takeKey(const QKeyEvent &event);
    void stopTaking();
    void bind(HotkeyAction action, const KeyChord &chord);
    void apply(const HotkeyBindings &bindings);
    void showKeys();
    // The rows and buttons of the keys, or the desktop's word, by who
    // chooses the keys now.
    void showWhoChooses();

    std::shared_ptr<HotkeyDispatcher> m_hotkeys;
    QList<Row> m_rows;
    std::optional<HotkeyAction> m_takingFor;
};
