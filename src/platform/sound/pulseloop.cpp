/*
 * Implements libpulse's main-loop callbacks on top of Qt. The PulseLoop constructor fills a table
 * of functions whose userdata is the loop itself; libpulse calls through that table to make, arm
 * and free events, and holds raw pointers to them. Socket and time events are heap objects, each
 * with its Qt notifiers or timer, and live until libpulse frees them. Deferred events belong to
 * the loop's vector instead and run together in runDeferred, which one shared zero-interval timer
 * starts or a caller invokes directly.
 */
#include "platform/sound/pulseloop.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <sys/time.h>

// The event types that libpulse leaves to each main loop to define.

struct pa_io_event
{
    pa_mainloop_api *api;
    int fd;
    pa_io_event_cb_t callback;
    void *userdata;
    pa_io_event_destroy_cb_t destroy = nullptr;
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

struct pa_time_event
{
    pa_mainloop_api *api;
    timeval due{};
    pa_time_event_cb_t callback;
    void *userdata;
    pa_time_event_destroy_cb_t destroy = nullptr;
    QTimer *timer = nullptr;
};

struct pa_defer_event
{
    pa_mainloop_api *api;
    pa_defer_event_cb_t callback;
    void *userdata;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    bool enabled = true;
    // Set once libpulse has freed the event; the object stays in the vector until dropFreed erases
    // it, so a running pass meets no dangling pointer.
    bool freed = false;
};

namespace {

PulseLoop *loopOf(pa_mainloop_api *api)
{
    return static_cast<PulseLoop *>(api->userdata);
}

// A notifier or timer that a callback may be running from is stopped and
// silenced now and deleted by the event loop later.
void retire(QSocketNotifier *notifier)
{
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
}

void retire(QTimer *timer)
{
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

// Tells libpulse that an event is gone, if it asked to be told.
template <typename Event> void reportDestroyed(Event *event)
{
    if (event->destroy)
        event->destroy(event->api, event, event->userdata);
}

// libpulse gives times on the wall clock when the main loop is not its own.
int millisecondsUntil(const timeval &due)
{
    timeval now;
    gettimeofday(&now, nullptr);
    const long long micro =
        (long long)(due.tv_sec - now.tv_sec) * 1000000 + (due.tv_usec - now.tv_usec);
    // Rounds up, since a truncated wait would end early: 1500 microseconds become 2 ms, not 1. A
    // time already past gives 0, and the upper bound of one day fits an int.
    return int(std::clamp<long long>((micro + 999) / 1000, 0, 24LL * 3600 * 1000));
}

// Sockets

void ioEnable(pa_io_event *event, pa_io_event_flags_t flags)
{
    // Hang-ups and errors have no notifier of their own, so asking for either keeps the read
    // notifier on.
    event->read->setEnabled(flags & (PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP | PA_IO_EVENT_ERROR));
    event->write->setEnabled(flags & PA_IO_EVENT_OUTPUT);
}

pa_io_event *ioNew(pa_mainloop_api *api, int fd, pa_io_event_flags_t flags,
                   pa_io_event_cb_t callback, void *userdata)
{
    auto *event = new pa_io_event{api, fd, callback, userdata};
    event->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    event->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    // A readable socket may also have been hung up on; reading tells.
    QObject::connect(event->read, &QSocketNotifier::activated, [event] {
        // The callback may free the event, so nothing here may touch it after the call.
        event->callback(event->api, event, event->fd, PA_IO_EVENT_INPUT, event->userdata);
    });
    QObject::connect(event->write, &QSocketNotifier::activated, [event] {
        event->callback(event->api, event, event->fd, PA_IO_EVENT_OUTPUT, event->userdata);
    });
    // A QSocketNotifier starts out enabled, so this also switches off the directions that were not
    // asked for.
    ioEnable(event, flags);
    return event;
}

void ioFree(pa_io_event *event)
{
    // The notifiers go first, so that none fires into a deleted event; the delete comes last,
    // because the destroy callback is still handed the event.
    retire(event->read);
    retire(event->write);
    reportDestroyed(event);
    delete event;
}

void ioSetDestroy(pa_io_event *event, pa_io_event_destroy_cb_t destroy)
{
    event->destroy = destroy;
}

// Times

void timeRestart(pa_time_event *event, const timeval *due)
{
    // A null time disarms the event without freeing it; a later call with a time arms it again.
    if (!due) {
        event->timer->stop();
        return;
    }
    // Copied, because the timeout handler passes the callback a pointer to this member, not to the
    // caller's value.
    event->due = *due;
    event->timer->start(millisecondsUntil(*due));
}

pa_time_event *timeNew(pa_mainloop_api *api, const timeval *due, pa_time_event_cb_t callback,
                       void *userdata)
{
    auto *event = new pa_time_event{api, {}, callback, userdata};
    event->timer = new QTimer;
    event->timer->setSingleShot(true);
    event->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(event->timer, &QTimer::timeout,
                     [event] { event->callback(event->api, event, &event->due, event->userdata); });
    timeRestart(event, due);
    return event;
}

void timeFree(pa_time_event *event)
{
    retire(event->timer);
    reportDestroyed(event);
    delete event;
}

void timeSetDestroy(pa_time_event *event, pa_time_event_destroy_cb_t destroy)
{
    event->destroy = destroy;
}

void quit(pa_mainloop_api *, int)
{
    // The loop is the program's; it ends with the program.
}

} // namespace

// Deferred work

struct DeferEvents
{
    static pa_defer_event *create(pa_mainloop_api *api, pa_defer_event_cb_t callback,
                                  void *userdata)
    {
        PulseLoop *loop = loopOf(api);
        // Each event has its own allocation, so the pointer given to libpulse stays valid when the
        // vector grows or closes a gap.
        loop->defers.push_back(
            std::make_unique<pa_defer_event>(pa_defer_event{api, callback, userdata}));
        loop->deferTimer->start();
        return loop->defers.back().get();
    }

    static void enable(pa_defer_event *event, int enabled)
    {
        // Disabling leaves the timer alone: a pass that finds nothing enabled calls nothing and
        // does not restart it.
        event->enabled = enabled;
        if (enabled)
            loopOf(event->api)->deferTimer->start();
    }

    static void free(pa_defer_event *event)
    {
        event->enabled = false;
        event->freed = true;
        reportDestroyed(event);
        PulseLoop *loop = loopOf(event->api);
        // Erasing during a pass would shift the indexes that runDeferred walks and could destroy
        // the event whose callback is running, so runDeferred then erases it at its end.
        if (!loop->runningDeferred)
            dropFreed(*loop);
    }

    static void setDestroy(pa_defer_event *event, pa_defer_event_destroy_cb_t destroy)
    {
        event->destroy = destroy;
    }

    static void dropFreed(PulseLoop &loop)
    {
        std::erase_if(loop.defers, [](const auto &event) { return event->freed; });
    }
};

PulseLoop::PulseLoop() : deferTimer(std::make_unique<QTimer>())
{
    // Filled by position, so the entries must keep the member order of pa_mainloop_api. The first
    // is the userdata that loopOf casts back to the loop.
    vtable = pa_mainloop_api{this,
                             ioNew,
                             ioEnable,
                             ioFree,
                             ioSetDestroy,
                             timeNew,
                             timeRestart,
                             timeFree,
                             timeSetDestroy,
                             DeferEvents::create,
                             DeferEvents::enable,
                             DeferEvents::free,
                             DeferEvents::setDestroy,
                             quit};
    deferTimer->setSingleShot(true);
    QObject::connect(deferTimer.get(), &QTimer::timeout, [this] { runDeferred(); });
}

// Defined here because the header only declares QTimer and pa_defer_event, and the unique_ptr
// members need complete types to delete them.
PulseLoop::~PulseLoop() = default;

void PulseLoop::runDeferred()
{
    // A callback that leads back here starts no nested pass; what it enabled is picked up by the
    // check at the end of the outer one.
    if (runningDeferred)
        return;
    runningDeferred = true;
    // Each enabled one once per pass, as libpulse expects; those made during
    // the pass wait for the next.
    for (std::size_t i = 0, count = defers.size(); i < count; ++i) {
        // Not a reference into the vector: the callback may add events and make the vector
        // reallocate, while the event itself stays put.
        pa_defer_event *event = defers[i].get();
        if (event->enabled)
            event->callback(event->api, event, event->userdata);
    }
    runningDeferred = false;
    DeferEvents::dropFreed(*this);
    // An event stays enabled after its callback until libpulse disables it, so it needs another
    // pass.
    if (std::any_of(defers.begin(), defers.end(), [](const auto &event) { return event->enabled; }))
        deferTimer->start();
}
