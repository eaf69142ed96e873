/*
 * Runs an httplib server on a free loopback port, on its own thread. It serves the media folder
 * plus fixed routes: PLS and M3U playlists that point back at this server, a PLS and an HLS list
 * naming local files, and /stall.ts, which holds the request. The constructor binds, starts
 * listening on the thread and waits until the server runs. The destructor sets the stop flag under
 * the mutex and wakes stalled handlers before stopping and joining. Free helpers build addresses
 * that are meant to fail.
 */
#include "MediaServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace quendra::test {

// The mutex, condition and stopped flag are shared by the destructor and the stall handler, which
// run on different threads.
struct MediaServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
};

MediaServer::MediaServer(const std::string& mediaDir) : impl_(std::make_unique<Impl>()) {
    auto& server = impl_->server;
    if (!server.set_mount_point("/", mediaDir))
        throw std::runtime_error("no media folder " + mediaDir);
    server.Get("/radio.pls", [this](const httplib::Request&, httplib::Response& res) {
        // File2 comes before File1 and names port 1, so a reader that takes the first line instead
        // of entry 1 gets a dead address.
        res.set_content("[playlist]\nNumberOfEntries=2\nFile2=http://127.0.0.1:1/none.ts\nFile1=" +
                            Url("/test.ts") + "\nTitle1=Test\n",
                        "audio/x-scpls");
    });
    server.Get("/radio.m3u", [](const httplib::Request&, httplib::Response& res) {
        // The entry test.mp4 is relative and is resolved against the playlist's own address.
        res.set_content("#EXTM3U\n#EXTINF:-1,Test\ntest.mp4\n", "audio/x-mpegurl");
    });
    server.Get("/local.pls", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[playlist]\nFile1=file:///etc/hostname\n", "audio/x-scpls");
    });
    server.Get("/local.m3u8", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nfile://" +
                TestMediaDir() + "/hls/seg00.ts\n#EXTINF:2.0,\nfile://" + TestMediaDir() +
                "/hls/seg01.ts\n#EXT-X-ENDLIST\n",
            "application/vnd.apple.mpegurl");
    });
    server.Get("/stall.ts", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(impl_->mutex);
        // The request is held until the destructor sets stopped or 30 s pass, then answered with
        // 503. The predicate also covers a notify sent before the wait began.
        impl_->stopping.wait_for(lock, std::chrono::seconds(30), [this] { return impl_->stopped; });
        res.status = 503;
    });
    // Returns the chosen port, or a value of 0 or less on failure.
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Spins in 1 ms sleeps so the server accepts requests as soon as the constructor returns.
    while (!impl_->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

MediaServer::~MediaServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    // Wakes any stalled request before the server stops and its thread is joined.
    impl_->stopping.notify_all();
    impl_->server.stop();
    impl_->thread.join();
}

std::string MediaServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Binding to port 0, since the zeroed address leaves sin_port at 0, makes the system pick a free
// port; getsockname reads it back before the socket is closed.
int MediaServer::RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd); // bound but never listening: connections are refused
    return ntohs(address.sin_port);
}

std::string TestMediaDir() {
    return QUENDRA_TEST_MEDIA_DIR;
}

std::string MissingStreamUrl(const MediaServer& server) {
    return server.Url("/missing.ts");
}

std::string RefusedStreamUrl(const MediaServer&) {
    return "http://127.0.0.1:" + std::to_string(MediaServer::RefusedPort()) + "/test.ts";
}

std::string FileSchemeUrl(const MediaServer&) {
    return "file://" + TestMediaDir() + "/test.ts";
}

} // namespace quendra::test
