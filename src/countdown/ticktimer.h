#pragma once

#include <QObject>

// The once-a-second timer that drives a countdown. The platform's deadline
// timer is the real one; tests drive a fake.
class TickTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    // Enabling starts a full second from now, also when already enabled.
    virtual void setEnabled(bool enabled) = 0;
    // Starts a full second from now if enabled; nothing when disabled.
    virtual void restartPhase() = 0;

Q_SIGNALS:
    // dueTicks is 1 for a tick on time, more when earlier ones were held up.
    void timeout(int dueTicks);
};
