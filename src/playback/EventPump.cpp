/*
 * Lets the user-interface thread wait for a condition while still handling its events. The loop
 * sleeps in processEvents and checks done() again after each wake, which can come from any event,
 * from the deadline timer or from WakeEventPump.
 */
#include "playback/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quendra {

bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    QTimer deadline; // only there to wake the wait when the time is up
    deadline.setSingleShot(true);
    deadline.start(timeout);
    while (!done()) {
        if (clock.hasExpired(timeout.count()))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Queues an empty functor on the application object, so a wait blocked in processEvents wakes up
// on any thread's call.
void WakeEventPump() {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

} // namespace quendra
