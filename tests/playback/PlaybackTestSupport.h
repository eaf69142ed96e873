// Helpers of the playback tests that run on a real X display.
#pragma once

#include "foundation/Msg.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quendra::test {

// Handles events, looking at the condition at least every 50 ms, until it
// holds or the timeout passes.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));

// Share (0 to 1) of the pixels on screen inside the rectangle, in global
// coordinates, that are clearly not black.
double NonBlackShare(const QRect& globalRect);
double NonBlackShare(const QWidget* widget);

// Records the texts of the error and info boxes while it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    std::vector<std::string> errors;
    std::vector<std::string> infos;

private:
    MessageHandler previous_;
};

} // namespace quendra::test
