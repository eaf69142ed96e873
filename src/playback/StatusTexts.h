// The status-bar texts of the video window, from what the engines report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quendra {

// What the status bar shows for a status text that an engine reports: an
// empty text means the stream plays, a text about connecting names the
// stream's address, and "loading" reads "Loading Channel".
std::string PlayerStatusDisplay(const std::string& engineText, const std::string& streamUrl);

// The engine text that a playback event of the handle engine stands for, or
// nothing when the event leaves the status bar as it is.
std::optional<std::string> EngineTextForEvent(std::int32_t eventCode, std::int32_t eventParam);

std::string OpeningStatusText(const std::string& streamUrl);
inline constexpr const char* kClosingStatusText = "Closing...";
inline constexpr const char* kPlayingStatusText = "Playing";

} // namespace quendra
