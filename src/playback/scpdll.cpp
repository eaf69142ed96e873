/*
 * Implements the handle interface over ScpPlayer objects owned by a function-local map from handle
 * to player. scpCreate finds the host widget by its native id, initialises GStreamer on first use
 * and registers a player only after Open succeeds. Every other call looks the handle up first.
 */
#include "playback/scpdll.h"

#include "playback/ScpPlayer.h"

#include <QWidget>

#include <gst/gst.h>

#include <map>
#include <memory>

namespace quendra {
namespace {

std::map<ScpHandle, std::unique_ptr<ScpPlayer>>& Players() {
    static std::map<ScpHandle, std::unique_ptr<ScpPlayer>> players;
    return players;
}

// Handles count up from 1 and skip 0 after wrapping, because 0 means no player.
ScpHandle NextHandle() {
    static ScpHandle last = 0;
    if (++last == 0)
        ++last;
    return last;
}

ScpPlayer* Find(ScpHandle handle) {
    auto it = Players().find(handle);
    return it == Players().end() ? nullptr : it->second.get();
}

} // namespace

ScpHandle scpCreate(std::uintptr_t hostWindow, const char* url, std::int32_t,
                    PlayerEventRecord* record) {
    QWidget* host = QWidget::find(static_cast<WId>(hostWindow));
    // A native id with no Qt widget behind it, or a null address, returns 0 before anything is
    // created.
    if (!host || !url)
        return 0;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    auto player = std::make_unique<ScpPlayer>(host, record);
    // A player that fails to open is destroyed here by its unique_ptr and never gets a handle.
    if (!player->Open(url))
        return 0;
    const ScpHandle handle = NextHandle();
    Players().emplace(handle, std::move(player));
    return handle;
}

void scpUpdateMove(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->UpdateMove();
}

void scpPlay(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->Play();
}

void scpStop(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->Stop();
}

// The extracted node owns the player and destroys it as the function returns; an unknown handle
// gives an empty node, so nothing happens.
void scpDestroy(ScpHandle handle) {
    // Out of the table before it goes, so nothing reaches it while it stops.
    auto node = Players().extract(handle);
}

// Any nonzero value enters full screen, not only -1.
void scpSetFullScreen(ScpHandle handle, std::int32_t on) {
    if (auto* player = Find(handle))
        player->SetFullScreen(on != 0);
}

void scpMute(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->SetMuted(true);
}

void scpUnMute(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->SetMuted(false);
}

void scpVolumeUp(ScpHandle handle, std::int32_t amount) {
    // Negative amounts are ignored here; scpVolumeDown passes the amount negated, so ChangeVolume
    // receives a signed change in hundredths of a decibel.
    if (auto* player = Find(handle); player && amount >= 0)
        player->ChangeVolume(amount);
}

void scpVolumeDown(ScpHandle handle, std::int32_t amount) {
    if (auto* player = Find(handle); player && amount >= 0)
        player->ChangeVolume(-amount);
}

void scpHandleGraphEvent(ScpHandle handle) {
    if (auto* player = Find(handle))
        player->HandleGraphEvent();
}

int scpVolumeMillibels(ScpHandle handle) {
    auto* player = Find(handle);
    return player ? player->VolumeMillibels() : 0;
}

double scpOutputGain(ScpHandle handle) {
    auto* player = Find(handle);
    return player ? player->OutputGain() : 0;
}

bool scpIsMuted(ScpHandle handle) {
    auto* player = Find(handle);
    return player && player->IsMuted();
}

bool scpIsFullScreen(ScpHandle handle) {
    auto* player = Find(handle);
    return player && player->IsFullScreen();
}

} // namespace quendra
