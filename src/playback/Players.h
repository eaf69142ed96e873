// The six player operations: one engine at a time, chosen by the channel's
// player type, drawing into the video window's host panel. All calls are
// made on the user-interface thread.
#pragma once

#include "playback/PlayerTypes.h"
#include "playback/scpdll.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <string>

class QWidget;

namespace quendra {

class TRealAudio;

using PlayerStatusHandler = std::function<void(const std::string& statusText)>;

// True when the engine was created and told to play. Shows the failure
// messages itself when showErrors is set. Expects no engine to be open.
bool PlayerOpen(PlayerType type, QWidget* host, const std::string& url,
                PlayerStatusHandler statusCallback, PlayerEventRecord* eventRecord,
                bool showErrors);
void PlayerClose();
void PlayerUpdatePosition();
void PlayerSetFullScreen(bool on);
void PlayerSetMute(bool mute);
void PlayerSetVolume(int volume); // 0 to 100

// True while the widget engine's host panel stands in the full-screen window.
bool PlayerHostIsFullScreen();

// The unit's state: one set for the process, touched only on the UI thread.
extern PlayerType ActivePlayerType;
extern PlayerStatusHandler PlayerStatusCallback;
extern ScpHandle PlayerHandle;
extern int PlayerVolumeLevel; // last level handed to the handle engine, -40 .. 0
extern QPointer<QWidget> PlayerHost;
extern QPointer<QWidget> PlayerHostParent;
extern QRect PlayerHostRect; // the host's place in its parent, kept while full screen
extern QPointer<TRealAudio> RealControl;

} // namespace quendra
