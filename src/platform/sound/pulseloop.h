#pragma once

#include <memory>
#include <pulse/mainloop-api.h>
#include <vector>

class QTimer;

// libpulse's main-loop interface served by the Qt event loop of the thread
// that makes it: sockets through QSocketNotifier, times through QTimer, and
// deferred work in the next pass of the loop. The server connection then
// needs no thread of its own, and a request made while handling a tick can go
// out at once, so that its answer arrives while the tick is still being
// drawn instead of waking the program again.
class PulseLoop
{
public:
    PulseLoop();
    ~PulseLoop();

    PulseLoop(const PulseLoop &) = delete;
    PulseLoop &operator=(const PulseLoop &) = delete;

    pa_mainloop_api *api() { return &vtable; }

    // Does the deferred work that libpulse has asked for, such as writing
    // queued requests to the server, now rather than in the next pass.
    void runDeferred();

private:
    friend struct DeferEvents;

    pa_mainloop_api vtable;
    std::vector<std::unique_ptr<pa_defer_event>> defers;
    std::unique_ptr<QTimer> deferTimer; // the next pass, while any is enabled
    bool runningDeferred = false;
};
