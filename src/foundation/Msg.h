// The two message boxes and the process exit used after a fatal error. Logic
// libraries call these; the windowed program installs a handler that shows a
// skinned modal box, tests install one that records the texts.
#pragma once

#include <functional>
#include <string>

namespace quendra {

enum class MessageKind { Error, Info };
using MessageHandler = std::function<void(MessageKind, const std::string& text)>;

void ShowError(const std::string& message); // caption "Error", one "Ok" button
void ShowInfo(const std::string& message);  // caption "Info", one "Ok" button

// Returns the previous handler. Without one, messages go to stderr.
MessageHandler SetMessageHandler(MessageHandler handler);

// Ends the process at once with the given code. Tests replace it with a
// hook that throws, so the caller's path can be observed.
[[noreturn]] void ExitProcess(int code);
using ExitHook = std::function<void(int code)>; // must not return
ExitHook SetExitHook(ExitHook hook);

} // namespace quendra
