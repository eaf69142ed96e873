// The windowed form of ShowError and ShowInfo (foundation/Msg.h): a modal
// message box in the current skin with the caption "Error" or "Info", the
// matching icon and one button "Ok".
#pragma once

#include "foundation/Msg.h"

#include <QMessageBox>

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace quendra {

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text);

// Routes ShowError and ShowInfo to MakeMessageBox(...)->exec(). Needs a
// QApplication; returns the previous handler.
MessageHandler InstallMessageBoxes();

// The report for an error that reaches a window's event handler: a box
// captioned with the application's name showing the error's text. Qt cannot
// carry an exception through its event loop, so handlers run their work
// through GuardHandler, which reports and lets the program go on.
using HandlerErrorReporter = std::function<void(const std::string& text)>;
HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter); // tests
void ReportHandlerError(const std::string& text);

template <class Handler> void GuardHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ReportHandlerError(error.what());
    }
}

} // namespace quendra
