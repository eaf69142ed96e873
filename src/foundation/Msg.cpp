/*
 * Routes error and info messages to an installed handler, or else to stderr with an "Error: " or
 * "Info: " prefix. It ends the process through an optional hook. The handler and the hook live in
 * function-local statics; the setters swap in a new one and return the old one.
 */
#include "foundation/Msg.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace quendra {

namespace {
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}
ExitHook& Exit() {
    static ExitHook hook;
    return hook;
}
void Show(MessageKind kind, const std::string& message) {
    if (Handler()) {
        Handler()(kind, message);
        return;
    }
    std::cerr << (kind == MessageKind::Error ? "Error: " : "Info: ") << message << std::endl;
}
} // namespace

void ShowError(const std::string& message) {
    Show(MessageKind::Error, message);
}
void ShowInfo(const std::string& message) {
    Show(MessageKind::Info, message);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

ExitHook SetExitHook(ExitHook hook) {
    return std::exchange(Exit(), std::move(hook));
}

void ExitProcess(int code) {
    if (Exit())
        Exit()(code);
    // Ends at once: no window is shown and nothing is saved on the way out.
    std::fflush(nullptr);
    // std::_Exit skips destructors and stream flushing, which is why the flush above is needed.
    // This call still runs if a hook returns.
    std::_Exit(code);
}

} // namespace quendra
