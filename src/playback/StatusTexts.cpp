/*
 * Turns engine status texts and playback event codes into the texts of the video window's status
 * bar.
 */
#include "playback/StatusTexts.h"

#include "foundation/TextRoutines.h"
#include "playback/PlayerTypes.h"

namespace quendra {

std::string PlayerStatusDisplay(const std::string& engineText, const std::string& streamUrl) {
    std::string text = TrimControls(engineText);
    if (text.empty())
        return kPlayingStatusText;
    // Once PosFrom finds "connect", the engine's own wording is dropped for the address.
    if (PosFrom("connect", text, 1, true) != 0)
        return "Connecting to " + streamUrl + "...";
    ReplaceAll(text, "loading", "Loading Channel", true, false);
    return text;
}

std::optional<std::string> EngineTextForEvent(std::int32_t eventCode, std::int32_t eventParam) {
    switch (eventCode) {
    // Both the end of the stream and a return to playing (EC_PAUSED with 0) give an empty text,
    // which PlayerStatusDisplay shows as "Playing"; a pause leaves the bar as it is.
    case EC_COMPLETE:
        return std::string();
    case EC_PAUSED:
        if (eventParam == 0)
            return std::string();
        return std::nullopt;
    case EC_OPENING_FILE:
        return std::string("connect");
    case EC_BUFFERING_DATA:
        return std::string("loading...");
    default:
        return std::nullopt;
    }
}

std::string OpeningStatusText(const std::string& streamUrl) {
    return "Opening the " + streamUrl + "...";
}

} // namespace quendra
