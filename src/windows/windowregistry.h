#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// The program's windows, for code that shows, loads or unloads a window
// without knowing its class: a window that needs another goes through the
// registry instead of including it, so no two windows include each other.
enum class WindowId
{
    Main,
    Options,
    MapChooser,
    Splash,
    HotkeyInfo,
    HowToUse,
    About,
    Hotkeys,
    Overlay,
};

// A window of the program, as the registry sees it: its load and unload
// handlers. Every window class derives from a QWidget class and from Form.
class Form
{
public:
    virtual ~Form() = default;

protected:
    friend class WindowRegistry;
    // Runs once per load, after the design values and before the reference,
    // show or write that caused the load takes effect.
    virtual void formLoad() {}
    // Runs first when the window is unloaded, while it still exists.
    virtual void formUnload() {}
};

// Owns the program's windows and gives every rule of their life cycle one home.
//
// - A reference (window<W>()) loads a window on first use: it is built with its
//   design values, recorded, and then its load handler runs, so a reference
//   made during the load finds the same instance. Loading does not show it.
// - show<W>() loads if needed and shows it modeless; hide<W>() hides it and it
//   keeps its controls and its place on the screen.
// - unload<W>() runs the unload handler and then the window is gone at once:
//   hidden, its timers and socket notifiers stopped and its signals silenced
//   (so its hotkeys fire no more), its destruction deferred to the event loop
//   because the unload may come from one of its own handlers. Unloading a
//   window that is not loaded, or whose unload is under way, does nothing. The
//   next reference loads it afresh with its design values.
// - Closing a window with its title-bar button is an unload of that window.
// - end() ends the program: every window is gone, no handler runs any more,
//   and nothing may show a window, play a sound or write a setting. The
//   program also ends when its last loaded window is unloaded.
//
// Windows are named by their class (window<frmMain>()) where the caller knows
// it, or by their WindowId once the class is registered (programwindows.h
// registers the program's windows).
class WindowRegistry : public QObject
{
    Q_OBJECT

public:
    // The new registry becomes the current one; the program has one, each test
    // builds its own.
    WindowRegistry();
    ~WindowRegistry() override;

    static WindowRegistry &current();

    template <class W> W *window();
    template <class W> W *loadedWindow() const { return static_cast<W *>(find(key<W>())); }
    template <class W> bool isLoaded() const { return find(key<W>()) != nullptr; }
    template <class W> void show() { showWindow(window<W>()); }
    template <class W> void hide() { hideWindow(find(key<W>())); }
    template <class W> void unload() { unload(find(key<W>())); }

    template <class W> void registerWindow(WindowId id)
    {
        m_classes.insert(id, {key<W>(), [this] { return static_cast<QWidget *>(window<W>()); }});
    }
    // A reference by id: loads the window if needed.
    QWidget *window(WindowId id);
    bool isLoaded(WindowId id) const { return find(keyOf(id)) != nullptr; }
    void show(WindowId id) { showWindow(window(id)); }
    void hide(WindowId id) { hideWindow(find(keyOf(id))); }
    void unload(WindowId id) { unload(find(keyOf(id))); }

    void unload(QWidget *window);
    void end();
    bool hasEnded() const { return m_ended; }

Q_SIGNALS:
    // The program has ended; the application's event loop is told to quit.
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Key = const QMetaObject *;
    template <class W> static Key key() { return &W::staticMetaObject; }

    struct Entry
    {
        QWidget *widget = nullptr;
        Form *form = nullptr;
        bool unloading = false;
    };

    struct WindowClass
    {
        Key key = nullptr;
        std::function<QWidget *()> reference;
    };

    Key keyOf(WindowId id) const;
    QWidget *find(Key key) const;
    QWidget *retiredWindow(Key key) const;
    void load(Key key, QWidget *widget, Form *form);
    void showWindow(QWidget *widget);
    void hideWindow(QWidget *widget);
    void retire(Key key, QWidget *widget);

    QHash<WindowId, WindowClass> m_classes;
    QHash<Key, Entry> m_entries;
    // Windows already unloaded whose destruction is still pending. After the
    // end, code that is still unwinding gets these instead of new windows.
    QHash<Key, QPointer<QWidget>> m_retired;
    bool m_ended = false;
};

template <class W> W *WindowRegistry::window()
{
    if (QWidget *existing = find(key<W>()))
        return static_cast<W *>(existing);
    if (m_ended) {
        // The program has ended: hand out an inert window, never a new load.
        if (QWidget *retired = retiredWindow(key<W>()))
            return static_cast<W *>(retired);
        auto *inert = new W;
        retire(key<W>(), inert);
        return inert;
    }
    auto *created = new W;
    load(key<W>(), created, created);
    return created;
}

// The windows' own shorthand for a reference: form<frmMain>()->...
template <class W> W *form()
{
    return WindowRegistry::current().window<W>();
}
