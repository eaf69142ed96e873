// The "quendra.ui" logging category: what the windows show, one line per
// change (the current filter, the channel list, the status bar, message
// boxes, the video window's status and volume) and where the controls are on
// the screen. Off by default; QT_LOGGING_RULES="quendra.ui.info=true" turns
// it on, which lets scripts follow and drive the program from outside.
#pragma once

#include "foundation/Msg.h"

#include <QLoggingCategory>

namespace quendra {

Q_DECLARE_LOGGING_CATEGORY(lcUi)

class TfrmMain;

// Follows the main window and the video windows it opens.
void AttachUiLog(TfrmMain& main);

// A message handler that logs the message and then hands it on.
MessageHandler LoggingMessageHandler(MessageHandler next);

} // namespace quendra
