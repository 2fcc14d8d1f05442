#include "windowregistry.h"

#include "platform/programend.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

namespace {
WindowRegistry *currentRegistry = nullptr;
}

WindowRegistry::WindowRegistry()
{
    Q_ASSERT(!currentRegistry);
    currentRegistry = this;
    resetProgramEnd();
}

WindowRegistry::~WindowRegistry()
{
    // Whatever is still loaded goes without its handlers, as at the end.
    const auto entries = m_entries;
    m_entries.clear();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        retire(it.key(), it->widget);
    for (const QPointer<QWidget> &widget : std::as_const(m_retired))
        delete widget.data();
    currentRegistry = nullptr;
}

WindowRegistry &WindowRegistry::current()
{
    Q_ASSERT(currentRegistry);
    return *currentRegistry;
}

WindowRegistry::Key WindowRegistry::keyOf(WindowId id) const
{
    Q_ASSERT_X(m_classes.contains(id), "WindowRegistry", "window class not registered");
    return m_classes.value(id).key;
}

QWidget *WindowRegistry::window(WindowId id)
{
    const auto it = m_classes.constFind(id);
    Q_ASSERT_X(it != m_classes.cend(), "WindowRegistry", "window class not registered");
    return it->reference();
}

QWidget *WindowRegistry::find(Key key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? nullptr : it->widget;
}

QWidget *WindowRegistry::retiredWindow(Key key) const
{
    return m_retired.value(key).data();
}

void WindowRegistry::load(Key key, QWidget *widget, Form *form)
{
    m_entries.insert(key, Entry{widget, form, false});
    widget->installEventFilter(this);
    form->formLoad();
}

void WindowRegistry::showWindow(QWidget *widget)
{
    if (m_ended || !widget || !find(widget->metaObject()))
        return;
    widget->show();
    widget->raise();
    // A window that shows without activating (the countdown over games)
    // never takes the focus.
    if (!widget->testAttribute(Qt::WA_ShowWithoutActivating))
        widget->activateWindow();
}

void WindowRegistry::hideWindow(QWidget *widget)
{
    if (!widget)
        return;
    // A window shown again comes back where it was. A window manager places a
    // window anew each time it is shown, unless the program gives it a
    // position: so where the window is now, wherever the window manager or
    // the user put it, becomes a position of the program's own.
    if (QWindow *window = widget->windowHandle(); window && widget->isVisible())
        window->setPosition(window->position());
    widget->hide();
}

void WindowRegistry::unload(QWidget *widget)
{
    if (!widget)
        return;
    const Key key = widget->metaObject();
    auto it = m_entries.find(key);
    if (it == m_entries.end() || it->widget != widget || it->unloading)
        return;
    it->unloading = true;
    it->form->formUnload();

    // The handler may have ended the program, which retired every window.
    if (m_entries.value(key).widget == widget) {
        m_entries.remove(key);
        retire(key, widget);
    }
    if (m_entries.isEmpty())
        end();
}

void WindowRegistry::retire(Key key, QWidget *widget)
{
    widget->removeEventFilter(this);
    widget->hide();
    widget->blockSignals(true);
    const auto children = widget->findChildren<QObject *>();
    for (QObject *child : children) {
        child->blockSignals(true);
        if (auto *timer = qobject_cast<QTimer *>(child))
            timer->stop();
        else if (auto *notifier = qobject_cast<QSocketNotifier *>(child))
            notifier->setEnabled(false);
    }
    m_retired.insert(key, widget);
    widget->deleteLater();
}

void WindowRegistry::end()
{
    if (m_ended)
        return;
    m_ended = true;
    markProgramEnded();
    const auto entries = m_entries;
    m_entries.clear();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        retire(it.key(), it->widget);
    QCoreApplication::exit(0);
    Q_EMIT ended();
}

bool WindowRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // The title-bar button (or the session closing it) unloads the window.
        event->ignore();
        unload(static_cast<QWidget *>(watched));
        return true;
    }
    return QObject::eventFilter(watched, event);
}
