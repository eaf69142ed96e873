// The windowed form of ShowError and ShowInfo (foundation/Msg.h): a modal
// message box in the current skin with the caption "Error" or "Info", the
// matching icon and one button "Ok".
#pragma once

#include "foundation/Msg.h"

#include <QMessageBox>

#include <memory>

namespace quendra {

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text);

// Routes ShowError and ShowInfo to MakeMessageBox(...)->exec(). Needs a
// QApplication; returns the previous handler.
MessageHandler InstallMessageBoxes();

} // namespace quendra
