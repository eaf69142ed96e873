// The messages the update worker posts to its window, as custom events that
// carry their data. The numbers keep the distance from QEvent::User that the
// window messages of the other windows use (foundation/ui/WindowMessages.h).
#pragma once

#include <QEvent>

#include <string>

namespace quendra {

inline constexpr QEvent::Type WM_UPDATE_STATUS = static_cast<QEvent::Type>(QEvent::User + 1000);
inline constexpr QEvent::Type WM_UPDATE_RESULT = static_cast<QEvent::Type>(QEvent::User + 2000);
inline constexpr QEvent::Type WM_UPDATE_PROGRESS = static_cast<QEvent::Type>(QEvent::User + 3000);
// The worker's last message: the window closes itself.
inline constexpr QEvent::Type WM_UPDATE_CLOSE = static_cast<QEvent::Type>(QEvent::User + 3001);

// One status line; the event owns its text.
class UpdateStatusEvent : public QEvent {
public:
    explicit UpdateStatusEvent(std::string text)
        : QEvent(WM_UPDATE_STATUS), text(std::move(text)) {}
    const std::string text;
};

class UpdateProgressEvent : public QEvent {
public:
    UpdateProgressEvent(int progressCount, int changedCount)
        : QEvent(WM_UPDATE_PROGRESS), progressCount(progressCount), changedCount(changedCount) {}
    const int progressCount;
    const int changedCount;
};

class UpdateResultEvent : public QEvent {
public:
    UpdateResultEvent(int modifiedCount, bool failed)
        : QEvent(WM_UPDATE_RESULT), modifiedCount(modifiedCount), failed(failed) {}
    const int modifiedCount;
    const bool failed;
};

} // namespace quendra
