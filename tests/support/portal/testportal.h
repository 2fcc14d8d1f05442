#pragma once

#include <QDBusPendingCall>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class PrivateBus;

// The real xdg-desktop-portal frontend on a private bus, with the test back
// end (testportalbackend.cpp) as its GlobalShortcuts back end. The two start
// and stop separately, so a test can take the portal away and bring it back.
class TestPortal
{
public:
    enum class Offer
    {
        GlobalShortcuts, // the frontend loads the test back end
        Nothing,         // the frontend finds no back end: no GlobalShortcuts
    };

    explicit TestPortal(PrivateBus &bus);
    ~TestPortal();
    TestPortal(const TestPortal &) = delete;
    TestPortal &operator=(const TestPortal &) = delete;

    // Each returns false, with the reason in error(), when it did not start.
    bool startBackend(const QStringList &options = {});
    bool startFrontend(Offer offer = Offer::GlobalShortcuts);
    // A new frontend takes over from the running one (xdg-desktop-portal
    // --replace, as desktops start it), which then ends.
    bool replaceFrontend();
    void stopFrontend();
    void stopBackend();
    QString error() const { return m_error; }

    // Presses a shortcut in every session the back end has open (or in the
    // session named, which nobody opened); returns the CLOCK_MONOTONIC time of
    // the Activated signal in ns, or 0 when the back end did not answer.
    quint64 press(const QString &id, const QString &toSession = QString());
    // The same without waiting: the reply (a qulonglong) comes later.
    QDBusPendingCall pressLater(const QString &id);
    // Gives a shortcut another key, as the desktop's settings would.
    void rebind(const QString &id, const QString &trigger);
    // The desktop ends every open session (Session.Closed).
    void closeSessions();
    // The portal calls the back end received, in order ("CreateSession
    // start,stop,...", "BindShortcuts start=Insert,...", "ListShortcuts", "Close").
    QStringList calls();
    // The frontend's log, for failure messages.
    QString frontendLog();

    static const QString FrontendProgram;

private:
    std::unique_ptr<QProcess> launchFrontend(Offer offer, const QStringList &options);

    PrivateBus &m_bus;
    QTemporaryDir m_folder;
    QProcess m_backend;
    std::unique_ptr<QProcess> m_frontend;
    QString m_error;
};
