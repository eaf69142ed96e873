// Private window messages. Each is a custom event type that a window posts to
// itself (or that a worker posts to a window) with QCoreApplication::postEvent
// and handles in its event() override. The numbers keep the distance from
// QEvent::User that the messages have from WM_USER, so two windows never mix
// them up. Add new messages here, one line each, with the owner in a comment.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace quendra {

inline constexpr QEvent::Type WindowMessage(int offset) {
    return static_cast<QEvent::Type>(QEvent::User + offset);
}

// Every window: the after-show work (growth, start of a worker, opening a stream).
inline constexpr QEvent::Type WM_AFTERSHOW = WindowMessage(10);
// Main window: give the keyboard focus to the channel grid.
inline constexpr QEvent::Type WM_FOCUSGRID = WindowMessage(50);

// Posts a parameterless message to a window; the event loop delivers it later.
inline void PostWindowMessage(QObject* window, QEvent::Type type) {
    QCoreApplication::postEvent(window, new QEvent(type));
}

} // namespace quendra
