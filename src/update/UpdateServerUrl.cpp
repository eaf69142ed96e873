/*
 * Builds the update server's base URL from the "ServerURL" setting: trimmed, replaced by the
 * default when empty, and given a trailing "/" when it lacks one.
 */
#include "update/UpdateServerUrl.h"

#include "foundation/Settings.h"
#include "foundation/TextRoutines.h"

namespace quendra {

std::string NormalizeServerUrl(const std::string& url) {
    std::string text = TrimControls(url);
    if (text.empty())
        return kDefaultUpdateServerUrl;
    if (text.back() != '/')
        text += '/';
    return text;
}

std::string UpdateServerUrl(const std::string& settingsFile) {
    return NormalizeServerUrl(
        ReadSettingString("Update", "ServerURL", kDefaultUpdateServerUrl, settingsFile));
}

} // namespace quendra
