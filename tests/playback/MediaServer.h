// A real HTTP server on 127.0.0.1 for the playback tests: it serves the test
// media folder, radio playlists that point back at it, and an address that
// accepts the request and then never answers.
#pragma once

#include <memory>
#include <string>

namespace quendra::test {

class MediaServer {
public:
    explicit MediaServer(const std::string& mediaDir);
    ~MediaServer();

    std::string Url(const std::string& path) const; // path begins with "/"
    int Port() const { return port_; }

    // A loopback port on which nothing listens.
    static int RefusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// Where the build put the generated media.
std::string TestMediaDir();

// Addresses that must fail to open: a missing file, a refused port, and a
// local file named with the file scheme.
std::string MissingStreamUrl(const MediaServer& server);
std::string RefusedStreamUrl(const MediaServer& server);
std::string FileSchemeUrl(const MediaServer& server);

} // namespace quendra::test
