/*
 * Checks catalog stream addresses and unpacks radio playlists. UrlScheme extracts and lower-cases
 * the scheme; IsAllowedStreamScheme and IsNetworkSourceProtocol both match against kStreamSchemes.
 * FirstPlaylistEntry reads a fetched playlist text, tells HLS apart from PLS and M3U, and resolves
 * the chosen entry against the playlist's address with QUrl.
 */
#include "playback/StreamAddress.h"

#include "foundation/TextRoutines.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <string_view>

namespace quendra {
namespace {

// Schemes accepted for catalog addresses; IsNetworkSourceProtocol also accepts them as source
// element protocols.
constexpr std::array<std::string_view, 18> kStreamSchemes = {
    "http", "https", "rtsp", "rtsps", "rtmp",     "rtmps",     "rtmpt", "mms",   "mmsh",
    "mmst", "rtp",   "udp",  "srt",   "hls+http", "hls+https", "hls",   "rtspu", "rtspt"};

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string PathOf(const std::string& url) {
    // The path is what precedes the first ? or #, lower-cased: "X.PLS?id=1" gives "x.pls".
    std::string path = url.substr(0, url.find_first_of("?#"));
    return AsciiLower(path);
}

std::string ResolveAgainst(const std::string& entry, const std::string& base) {
    const QUrl resolved =
        QUrl(QString::fromStdString(base)).resolved(QUrl(QString::fromStdString(entry)));
    return resolved.toString(QUrl::FullyEncoded).toStdString();
}

// "File1=http://..." lines, the lowest number first.
std::optional<std::string> FirstPlsEntry(const std::vector<std::string>& lines) {
    std::optional<std::pair<long, std::string>> best;
    for (const std::string& line : lines) {
        const std::string lower = AsciiLower(line);
        if (lower.rfind("file", 0) != 0)
            continue;
        const auto eq = line.find('=');
        // eq == 4 is "File=" with no number.
        if (eq == std::string::npos || eq == 4)
            continue;
        const std::string number = line.substr(4, eq - 4);
        if (!std::all_of(number.begin(), number.end(),
                         [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // At most nine digits are converted, so stol cannot overflow; "File12=..." gives 12.
        const long n = std::stol(number.substr(0, 9));
        std::string value = TrimControls(line.substr(eq + 1));
        // Only a strictly lower number replaces the best, so among duplicates the first line wins;
        // empty values are skipped.
        if (!value.empty() && (!best || n < best->first))
            best.emplace(n, value);
    }
    if (best)
        return best->second;
    return std::nullopt;
}

} // namespace

std::string UrlScheme(const std::string& url) {
    const std::string text = TrimControls(url);
    const auto colon = text.find(':');
    // No colon, or one at the very start, means no scheme.
    if (colon == std::string::npos || colon == 0)
        return {};
    const std::string scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return {};
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    return AsciiLower(scheme);
}

bool IsAllowedStreamScheme(const std::string& url) {
    const std::string text = TrimControls(url);
    // Control characters or blanks inside an address only ever smuggle
    // options or a second address past the engines.
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 127; }))
        return false;
    const std::string scheme = UrlScheme(text);
    // The scheme must be followed directly by "://", so "http:x" or "mailto:a" are refused.
    if (scheme.empty() || text.compare(scheme.size(), 3, "://") != 0)
        return false;
    return std::find(kStreamSchemes.begin(), kStreamSchemes.end(), scheme) != kStreamSchemes.end();
}

bool IsNetworkSourceProtocol(const std::string& protocol) {
    static constexpr std::string_view kTransports[] = {
        "tcp",    "tls",  "icy",   "icyx",  "rtsph", "rtsps",  "rtspsu", "rtspst",
        "rtspsh", "srtp", "srtps", "rtmpe", "rtmfp", "rtmpte", "rtmpts", "rist"};
    const std::string p = AsciiLower(protocol);
    return std::find(kStreamSchemes.begin(), kStreamSchemes.end(), p) != kStreamSchemes.end() ||
           std::find(std::begin(kTransports), std::end(kTransports), p) != std::end(kTransports);
}

std::string WithoutHlsPrefix(const std::string& url) {
    const std::string scheme = UrlScheme(url);
    if (scheme == "hls+http" || scheme == "hls+https")
        return TrimControls(url).substr(4);
    if (scheme == "hls")
        return "http" + TrimControls(url).substr(3);
    return TrimControls(url);
}

bool LooksLikeRadioPlaylist(const std::string& url) {
    const std::string path = PathOf(TrimControls(url));
    return EndsWith(path, ".pls") || EndsWith(path, ".m3u");
}

PlaylistEntry FirstPlaylistEntry(const std::string& text, const std::string& playlistUrl) {
    std::vector<std::string> lines;
    // Only the first kMaxPlaylistBytes bytes are read.
    std::istringstream in(text.substr(0, kMaxPlaylistBytes));
    for (std::string line; std::getline(in, line);) {
        // A byte order mark is dropped from the first line only.
        if (lines.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        lines.push_back(TrimControls(line));
    }
    // One #EXT-X- tag anywhere marks HLS, checked before anything else.
    const bool hls = std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("#EXT-X-", 0) == 0; });
    if (hls)
        return {PlaylistKind::Hls, {}};

    // A [playlist] line in any case makes it PLS; otherwise the first line that is neither empty
    // nor a # comment is the M3U entry.
    const bool pls = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return AsciiLower(l) == "[playlist]";
    });
    std::optional<std::string> entry;
    if (pls) {
        entry = FirstPlsEntry(lines);
    } else {
        for (const std::string& line : lines) {
            if (!line.empty() && line[0] != '#') {
                entry = line;
                break;
            }
        }
    }
    if (!entry)
        return {PlaylistKind::Empty, {}};
    return {PlaylistKind::Entry, ResolveAgainst(*entry, playlistUrl)};
}

} // namespace quendra
