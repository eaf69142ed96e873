// Types shared by the two player engines, the six player operations and the
// video window.
#pragma once

#include "foundation/ui/WindowMessages.h"

#include <cstdint>

namespace quendra {

// Which engine plays a channel: 0 none, 1 the widget engine (TRealAudio),
// 2 the handle engine (scp API).
using PlayerType = std::uint8_t;

inline constexpr PlayerType kPlayerNone = 0;
inline constexpr PlayerType kPlayerReal = 1;
inline constexpr PlayerType kPlayerScp = 2;

// Written by the handle engine before it sends WM_PLAYER_EVENT to the host.
struct PlayerEventRecord {
    std::int32_t EventCode = 0;
    std::int32_t EventParam = 0;
};

// Playback event codes reported through PlayerEventRecord.
inline constexpr std::int32_t EC_COMPLETE = 1;        // end of stream
inline constexpr std::int32_t EC_ERRORABORT = 3;      // playback stopped by an error
inline constexpr std::int32_t EC_PAUSED = 14;         // param 0: playing, else paused
inline constexpr std::int32_t EC_OPENING_FILE = 16;   // starts opening the address
inline constexpr std::int32_t EC_BUFFERING_DATA = 17; // param: percent filled

// Messages to the host panel. Their distance from the other window messages
// is the one the application messages have from the user messages.
inline constexpr QEvent::Type WM_PLAYER_NOTIFY = WindowMessage(0x7C01);
inline constexpr QEvent::Type WM_PLAYER_EVENT = WindowMessage(0x7C02);

// The state the widget engine reports while it plays.
inline constexpr int kRealStatePlaying = 3;

inline constexpr const char* kCannotOpenMediaText =
    "Cannot open media - either the link is broken or you do not have the proper codec to "
    "play this stream.";
inline constexpr const char* kRealNotInstalledText =
    "Cannot open media - Real Player does not installed.";

} // namespace quendra
