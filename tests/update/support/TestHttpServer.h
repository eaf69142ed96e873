// A small HTTP server on 127.0.0.1 for the update tests and the benchmark.
// Raw sockets, one thread per connection, so it can misbehave on purpose:
// wrong status, a body cut short, a connection reset half-way, a stall.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quendra::test {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: "/get_groups_ids.php"
    std::string version; // "HTTP/1.0"
    std::vector<std::string> headerLines;
    bool HasHeader(const std::string& line) const;
};

struct HttpReply {
    enum class Mode {
        Normal,
        CloseEarly, // sends the first cutAt body bytes of a longer Content-Length, then closes
        Reset,      // sends the first cutAt body bytes, then resets the connection
        Stall,      // sends the first cutAt body bytes, then waits until the client goes
    };
    int status = 200;
    std::string body;
    Mode mode = Mode::Normal;
    std::size_t cutAt = 0;
    bool withLength = true; // false: the end of the body is the end of the connection
};

class TestHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const; // "http://127.0.0.1:PORT/"
    void SetHandler(Handler handler);
    std::vector<HttpRequest> Requests() const;
    void ClearRequests();
    // Connections that have stalled and are still waiting.
    int StalledConnections() const { return stalled_.load(); }
    // Blocks until a connection stalls (or the time runs out).
    bool WaitForStall(int timeoutMs);

private:
    void AcceptLoop();
    void Serve(int fd);
    void StallUntilClientLeaves(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> stalled_{0};
    mutable std::mutex mutex_;
    std::condition_variable stallSignal_;
    Handler handler_;
    std::vector<HttpRequest> requests_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

} // namespace quendra::test
