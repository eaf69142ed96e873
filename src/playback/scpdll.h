// The handle engine's C-style interface. A player is known by a 32-bit handle
// (0 is none). The player draws into the host panel's native window, posts
// WM_PLAYER_NOTIFY to the host panel when it has events, and on
// scpHandleGraphEvent writes each event into the caller's PlayerEventRecord
// and sends WM_PLAYER_EVENT to the host panel. Every call is made on the
// user-interface thread; calls with an unknown handle do nothing.
#pragma once

#include "playback/PlayerTypes.h"

#include <cstdint>

namespace quendra {

using ScpHandle = std::uint32_t;

// hostWindow: the native window id of the host panel. reserved: always 0.
// Opens the address (handling events while it connects) and returns 0 when
// it cannot be played.
ScpHandle scpCreate(std::uintptr_t hostWindow, const char* url, std::int32_t reserved,
                    PlayerEventRecord* record);
void scpUpdateMove(ScpHandle handle);
void scpPlay(ScpHandle handle);
void scpStop(ScpHandle handle);
void scpDestroy(ScpHandle handle);
void scpSetFullScreen(ScpHandle handle, std::int32_t on); // -1 enter, 0 leave
void scpMute(ScpHandle handle);
void scpUnMute(ScpHandle handle);
// Amounts in hundredths of a decibel, relative to the current volume; right
// after scpCreate the volume is full.
void scpVolumeUp(ScpHandle handle, std::int32_t amount);
void scpVolumeDown(ScpHandle handle, std::int32_t amount);
void scpHandleGraphEvent(ScpHandle handle);

// For tests and diagnostics, each 0 or false for no player: the volume below
// full in hundredths of a decibel, the linear gain applied to the sound,
// whether it is muted and whether it shows full screen.
int scpVolumeMillibels(ScpHandle handle);
double scpOutputGain(ScpHandle handle);
bool scpIsMuted(ScpHandle handle);
bool scpIsFullScreen(ScpHandle handle);

} // namespace quendra
