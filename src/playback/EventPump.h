// Waiting on the user-interface thread without blocking it: the window's
// long operations (opening a stream) keep handling events while they wait.
#pragma once

#include <chrono>
#include <functional>

namespace quendra {

// Handles events until done() holds or the timeout passes; true when done.
// Whoever makes done() true from another thread must also post an event to
// the user-interface thread (WakeEventPump) so the wait looks again.
bool PumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Thread-safe: wakes a PumpEventsUntil that waits on the user-interface thread.
void WakeEventPump();

} // namespace quendra
