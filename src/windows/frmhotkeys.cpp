/*
 * Lists the hotkey actions with their keys and lets the user give an action another key. Clicking
 * a row's button sets m_takingFor and holds the hotkeys still; the event filter on that button
 * then passes the next key press to takeKey(), which ends the taking and hands the chord to
 * bind(). A chord that passes the checks there goes through apply() to the dispatcher and to
 * storage. While the desktop serves the hotkeys, the rows are hidden and a button to its settings
 * may take their place. Each way out of the taking state must go through stopTaking(), which lets
 * the hotkeys act again.
 */
#include "frmhotkeys.h"

#include "platform/hotkeys/hotkeydispatcher.h"
#include "platform/hotkeys/hotkeystatus.h"
#include "windows/messagebox.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

// Keys that are only ever held with another: the window waits for that one.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

frmHotkeys::frmHotkeys() : m_hotkeys(HotkeyDispatcher::acquire())
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The layout holds the window at its size hint, so it shrinks and grows as showWhoChooses()
    // hides and shows rows.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (const HotkeyActionInfo &info : hotkeyActions()) {
        // The count before the append below, so a row's place in the grid equals its index in
        // m_rows.
        const int line = int(m_rows.size());
        auto *name = new QLabel(info.description.toString(), this);
        name->setObjectName(QStringLiteral("lblAction_") + info.name.toString());
        auto *key = new QLabel(this);
        key->setObjectName(QStringLiteral("lblKey_") + info.name.toString());
        key->setMinimumWidth(120);
        key->setFrameShape(QFrame::Box);
        key->setBackgroundRole(QPalette::Base);
        key->setAutoFillBackground(true);
        auto *change = new QPushButton(QStringLiteral("Change"), this);
        change->setObjectName(QStringLiteral("cmdChange_") + info.name.toString());
        change->setAutoDefault(false);
        // The button keeps the focus while a key is taken, so the key events arrive there and not
        // at the window.
        change->installEventFilter(this);
        connect(change, &QPushButton::clicked, this,
                [this, action = info.action] { cmdChange_Click(action); });
        grdBindings->addWidget(name, line, 0);
        grdBindings->addWidget(key, line, 1);
        grdBindings->addWidget(change, line, 2);
        m_rows.append({info.action, key, change});
    }
    showKeys();
    showWhoChooses();
    connect(&HotkeyStatus::instance(), &HotkeyStatus::changed, this, &frmHotkeys::showWhoChooses);
    connect(cmdDesktopSettings, &QPushButton::clicked, this,
            [this] { m_hotkeys->openDesktopKeySettings(); });
    connect(cmdDefaults, &QPushButton::clicked, this, &frmHotkeys::cmdDefaults_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmHotkeys::cmdOk_Click);
}

frmHotkeys::~frmHotkeys()
{
    // The dispatcher is told to leave the taking state even when the window goes away in the
    // middle of it.
    stopTaking();
}

void frmHotkeys::showWhoChooses()
{
    const bool desktopChooses = HotkeyStatus::instance().desktopServes();
    // A key being taken would no longer apply.
    if (desktopChooses)
        stopTaking();
    for (const Row &row : std::as_const(m_rows)) {
        row.key->setVisible(!desktopChooses);
        row.change->setVisible(!desktopChooses);
    }
    lblInfo->setVisible(!desktopChooses);
    lblDesktop->setVisible(desktopChooses);
    cmdDefaults->setVisible(!desktopChooses);
    // Needs both: the desktop serves the hotkeys, and there is a settings page to open.
    cmdDesktopSettings->setVisible(desktopChooses && m_hotkeys->offersDesktopKeySettings());
}

// The action must be one of hotkeyActions(), from which the constructor made the rows; the search
// result is used without a check for the end.
const frmHotkeys::Row &frmHotkeys::row(HotkeyAction action) const
{
    return *std::find_if(m_rows.cbegin(), m_rows.cend(),
                         [action](const Row &row) { return row.action == action; });
}

void frmHotkeys::formUnload()
{
    stopTaking();
}

void frmHotkeys::cmdChange_Click(HotkeyAction action)
{
    // Asked before stopTaking(), which clears m_takingFor. A second click on the same button, then
    // labelled "Cancel", just ends the taking; a click in another row moves it there.
    const bool wasTaking = m_takingFor == action;
    stopTaking();
    if (wasTaking)
        return;
    // The hotkeys stand still meanwhile: the key is meant for this window,
    // not for the action it may already start.
    m_takingFor = action;
    m_hotkeys->setTakingKey(true);
    row(action).key->setText(QStringLiteral("Press a key..."));
    row(action).change->setText(QStringLiteral("Cancel"));
    row(action).change->setFocus();
}

bool frmHotkeys::eventFilter(QObject *watched, QEvent *event)
{
    // Outside the taking state the buttons get their events as usual, so Space can still press
    // them.
    if (m_takingFor && watched == row(*m_takingFor).change) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The key is taken here, not by a shortcut.
            event->accept();
            return true;
        case QEvent::KeyPress:
            takeKey(static_cast<const QKeyEvent &>(*event));
            return true;
        // Reached while the taking goes on, as when a modifier is let go. After a key was taken,
        // m_takingFor is empty and its release passes to the button.
        case QEvent::KeyRelease:
            return true;
        // Leaving the button cancels without a change; the event still goes on to the button.
        case QEvent::FocusOut:
            stopTaking();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmHotkeys::takeKey(const QKeyEvent &event)
{
    // A repeat comes from a key already held down, and a modifier alone is no chord yet; both
    // leave the taking on.
    if (event.isAutoRepeat() || isModifierKey(event.key()))
        return;
    // Copied first, because stopTaking() empties m_takingFor.
    const HotkeyAction action = *m_takingFor;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & chordModifiers;
    stopTaking();
    // Plain Escape cancels and plain Backspace removes the key. With a modifier from
    // chordModifiers, either is a chord like others and goes on to bind().
    if (modifiers == Qt::NoModifier && event.key() == Qt::Key_Escape)
        return;
    if (modifiers == Qt::NoModifier && event.key() == Qt::Key_Backspace) {
        bind(action, {});
        return;
    }
    // Qt reports Shift+Tab as a key of its own.
    const int key = event.key() == Qt::Key_Backtab ? Qt::Key_Tab : event.key();
    bind(action, {Qt::Key(key), modifiers});
}

void frmHotkeys::stopTaking()
{
    if (!m_takingFor)
        return;
    // The order matters: showKeys() skips the row named by m_takingFor, so that must be empty by
    // then, or "Press a key..." would stay in the row.
    const Row &taking = row(*m_takingFor);
    m_takingFor.reset();
    m_hotkeys->setTakingKey(false);
    taking.change->setText(QStringLiteral("Change"));
    showKeys();
}

void frmHotkeys::bind(HotkeyAction action, const KeyChord &chord)
{
    // An empty chord means no key and is allowed. A chord that is not empty but has no text cannot
    // be shown, so it is refused.
    const QString text = chordText(chord);
    if (!chord.isEmpty() && text.isEmpty()) {
        MsgBox(QStringLiteral("This key cannot be a hotkey. Please choose another one."));
        return;
    }
    // The change is tried on a copy, so a refusal below returns with the dispatcher's bindings
    // untouched.
    HotkeyBindings bindings = m_hotkeys->bindings();
    const auto sameKey = [this](const KeyChord &first, const KeyChord &second) {
        return m_hotkeys->isSameKey(first, second);
    };
    if (const std::optional<HotkeyAction> holder = bindings.bind(action, chord, sameKey)) {
        // Another chord of the same key (Num+Up for Num+8) is named too.
        const QString held = chordText(bindings.chord(*holder));
        MsgBox(QStringLiteral("%1 is already the key of \"%2\"%3. Please choose another one, or "
                              "give that action another key first.")
                   .arg(text, hotkeyActionInfo(*holder).description,
                        held == text ? QString() : QStringLiteral(" (as %1)").arg(held)));
        return;
    }
    if (!chord.isEmpty()) {
        const QString reason = m_hotkeys->whyNotWatchable(chord);
        if (!reason.isEmpty()) {
            MsgBox(QStringLiteral("%1 cannot be a hotkey: %2.").arg(text, reason));
            return;
        }
    }
    // Pressing the key that the action already has changes nothing, and nothing is written.
    if (bindings != m_hotkeys->bindings())
        apply(bindings);
}

void frmHotkeys::cmdDefaults_Click()
{
    stopTaking();
    // Written even when nothing changes: the file then holds the defaults, in
    // place of anything it held that could not be read.
    apply(HotkeyBindings());
}

void frmHotkeys::cmdOk_Click()
{
    WindowRegistry::current().unload<frmHotkeys>();
}

void frmHotkeys::apply(const HotkeyBindings &bindings)
{
    // The dispatcher comes first, since showKeys() reads the bindings back from it.
    m_hotkeys->setBindings(bindings);
    writeHotkeyBindings(bindings);
    showKeys();
}

void frmHotkeys::showKeys()
{
    for (const Row &row : std::as_const(m_rows)) {
        // An empty m_takingFor equals no action, so outside the taking state all rows are
        // refreshed.
        if (row.action == m_takingFor)
            continue;
        const QString text = chordText(m_hotkeys->bindings().chord(row.action));
        row.key->setText(text.isEmpty() ? QStringLiteral("(none)") : text);
    }
}
