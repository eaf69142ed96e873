#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace quendra::test {

namespace {

// send may write fewer bytes than asked, so the loop advances until everything is out.
// MSG_NOSIGNAL turns a peer that has gone away into an error return instead of SIGPIPE. A zero or
// negative return stops the loop with false.
bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool ReadRequest(int fd, HttpRequest& request) {
    std::string raw;
    char chunk[4096];
    // Reads until the blank line that ends the head; any body bytes after it are dropped. A closed
    // or failed read gives false, and so does a head that has already grown past 1 MiB before the
    // next append.
    while (raw.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0 || raw.size() > 1 << 20)
            return false;
        raw.append(chunk, std::size_t(got));
    }
    // Keeps only the head and splits it on CRLF.
    raw.resize(raw.find("\r\n\r\n"));
    std::size_t start = 0;
    bool first = true;
    // `<=` lets a last line with no CRLF still be taken. Once that line is read, start becomes
    // raw.size() + 2, which ends the loop. For example, "GET / HTTP/1.0\r\nA: b" gives the request
    // line and the header "A: b".
    while (start <= raw.size()) {
        std::size_t end = raw.find("\r\n", start);
        if (end == std::string::npos)
            end = raw.size();
        const std::string line = raw.substr(start, end - start);
        if (first) {
            // The method runs up to the first space and the version follows the last space, so a
            // target that contains spaces stays whole. A line with a single space makes a equal b
            // and is refused.
            const std::size_t a = line.find(' ');
            const std::size_t b = line.rfind(' ');
            if (a == std::string::npos || b == a)
                return false;
            request.method = line.substr(0, a);
            request.target = line.substr(a + 1, b - a - 1);
            request.version = line.substr(b + 1);
            first = false;
        } else {
            request.headerLines.push_back(line);
        }
        start = end + 2;
    }
    return true;
}

// Content-Length gives the full body size even in the cut modes, which is how CloseEarly promises
// more bytes than it sends. withLength=false drops the header only in Normal mode. A non-2xx
// status gets the reason " Error".
std::string StatusHead(const HttpReply& reply) {
    std::string head = "HTTP/1.0 " + std::to_string(reply.status) +
                       (reply.status / 100 == 2 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: text/plain\r\n";
    if (reply.withLength || reply.mode != HttpReply::Mode::Normal)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

} // namespace

// An exact comparison of the whole line, so spacing around the colon must match.
bool HttpRequest::HasHeader(const std::string& line) const {
    for (const std::string& h : headerLines)
        if (h == line)
            return true;
    return false;
}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    // SOCK_CLOEXEC keeps the listening socket out of any program started with exec.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket failed");
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The acceptor starts only after port_ is set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    // stopping_ is set before the shutdown, so the failing accept4 in AcceptLoop returns instead
    // of retrying. Connection threads are swapped out under the lock but joined without it,
    // because Serve takes the mutex. A stalled connection notices stopping_ within one 20 ms poll.
    stopping_.store(true);
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& t : connections)
        t.join();
}

std::string TestHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void TestHttpServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<HttpRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TestHttpServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// stalled_ is incremented under mutex_ before the notify, so a stall cannot slip between the
// predicate check and the wait. The result is false when the timeout ends first.
bool TestHttpServer::WaitForStall(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return stallSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return stalled_.load() > 0; });
}

void TestHttpServer::AcceptLoop() {
    while (!stopping_.load()) {
        // Failed accepts are retried unless the server is stopping.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_.load())
                return;
            continue;
        }
        std::lock_guard lock(mutex_);
        // Threads are kept, not detached, and are joined only by the destructor, so connections_
        // grows by one for each connection during the server's lifetime.
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestHttpServer::Serve(int fd) {
    HttpRequest request;
    // An unreadable request is closed without a reply and is not recorded.
    if (!ReadRequest(fd, request)) {
        ::close(fd);
        return;
    }
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // The handler is copied under the lock so SetHandler can replace it at the same time. The
        // call is made outside the lock so a slow handler does not block other connections.
        handler = handler_;
    }
    const HttpReply reply = handler(request);
    const std::string head = StatusHead(reply);
    // In the cut modes only min(cutAt, size) bytes go out. For example, a 13-byte body with cutAt
    // 5 sends 5 bytes after a head that promises 13.
    const std::size_t bodyBytes = reply.mode == HttpReply::Mode::Normal
                                      ? reply.body.size()
                                      : std::min(reply.cutAt, reply.body.size());
    // The body is sent only if the whole head went out.
    if (SendAll(fd, head.data(), head.size()))
        SendAll(fd, reply.body.data(), bodyBytes);
    switch (reply.mode) {
    case HttpReply::Mode::Reset: {
        // Linger on with a zero timeout makes the close below send a reset instead of an orderly
        // end.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        break;
    }
    case HttpReply::Mode::Stall:
        StallUntilClientLeaves(fd);
        break;
    default:
        ::shutdown(fd, SHUT_WR);
        break;
    }
    ::close(fd);
}

void TestHttpServer::StallUntilClientLeaves(int fd) {
    {
        std::lock_guard lock(mutex_);
        // The increment happens under the lock that WaitForStall waits with.
        ++stalled_;
    }
    stallSignal_.notify_all();
    while (!stopping_.load()) {
        pollfd p{fd, POLLIN, 0};
        // The 20 ms poll lets a stop be noticed quickly. Bytes the client sends are read and
        // discarded; a recv of zero or less means the client has left.
        if (::poll(&p, 1, 20) > 0) {
            char c;
            if (::recv(fd, &c, 1, 0) <= 0)
                break; // the client closed its end
        }
    }
    --stalled_;
}

} // namespace quendra::test
