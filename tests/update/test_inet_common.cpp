// HTTP requests on libcurl against a real server on 127.0.0.1.
#include "update/InetCommon.h"

#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace quendra;
using namespace quendra::test;
using Clock = std::chrono::steady_clock;

namespace {

// bytes is what HttpGetToBuffer returned. body holds those bytes of the buffer, and details holds
// the response information it filled in.
struct Fetched {
    int bytes = 0;
    bool success = false;
    InternetSession::Response details;
    std::string body;
};

Fetched Fetch(InternetSessionField& field, const std::string& url, int maxSize) {
    // One byte more than maxSize, all '#'. After a success, the byte right after the reported data
    // must still be '#', which shows nothing was written past the reported length.
    std::vector<char> buffer(std::size_t(maxSize) + 1, '#');
    Fetched f;
    f.bytes = HttpGetToBuffer(field, url, buffer.data(), maxSize, f.success, &f.details);
    f.body.assign(buffer.data(), std::size_t(f.bytes));
    if (f.success) {
        EXPECT_EQ(buffer[std::size_t(f.bytes)], '#') << "the byte after the data was written";
    }
    return f;
}

Fetched Fetch(const std::string& url, int maxSize = 1000) {
    // Each call of this overload opens its own session.
    InternetSessionField field{OpenInternetSession()};
    return Fetch(field, url, maxSize);
}

HttpReply Body(std::string body) {
    HttpReply reply;
    reply.body = std::move(body);
    return reply;
}

// A loopback port that was bound once and is free again: nobody listens there.
int FreePort() {
    // Binding to port 0 and reading the port back finds one the kernel had free. After the close,
    // nothing listens there unless another process takes it in the meantime.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

TEST(HttpGetToBuffer, SendsTheRequestAsAgreedAndHonoursThePort) {
    TestHttpServer server([](const HttpRequest&) { return Body("7-3\r\n"); });
    const Fetched f = Fetch(server.BaseUrl() + "Get_Streams_Names.php?Ids=1-3,7-7");
    EXPECT_TRUE(f.success);
    EXPECT_EQ(f.body, "7-3\r\n");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.version, "HTTP/1.0");
    // Case, path and query must reach the server unchanged. The header check below is exact, so
    // "Content-Type:" without a space must be sent that way.
    EXPECT_EQ(r.target, "/Get_Streams_Names.php?Ids=1-3,7-7"); // case and query unchanged
    for (const char* header :
         {"User-Agent: Quendra", "Accept: */*", "Pragma: no-cache", "Cache-Control: no-cache",
          "Content-Type:application/x-www-form-urlencoded"})
        EXPECT_TRUE(r.HasHeader(header)) << header;
}

TEST(HttpGetToBuffer, SchemeInCapitalsAndNoScheme) {
    TestHttpServer server([](const HttpRequest&) { return Body("ok"); });
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
    // Both an upper-case scheme and no scheme at all must reach the plain HTTP server.
    EXPECT_TRUE(Fetch("HTTP://" + hostPort + "/A").success);
    EXPECT_TRUE(Fetch(hostPort + "/b").success);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/A");
    EXPECT_EQ(requests[1].target, "/b");
}

TEST(HttpGetToBuffer, BodySizesAgainstMaxSize) {
    const struct {
        std::string body;
        int maxSize;
        std::string stored;
        bool truncated;
    } cases[] = {
        {"", 10, "", false},
        {"0123456789", 10, "0123456789", false}, // exactly MaxSize
        {"0123456789abc", 10, "0123456789", true},
        {std::string(300000, 'x'), 200000, std::string(200000, 'x'), true},
    };
    for (const auto& c : cases) {
        TestHttpServer server([&](const HttpRequest&) { return Body(c.body); });
        const Fetched f = Fetch(server.BaseUrl() + "x", c.maxSize);
        EXPECT_TRUE(f.success) << f.details.error;
        EXPECT_EQ(f.body, c.stored);
        EXPECT_EQ(f.details.truncated, c.truncated);
    }
}

TEST(HttpGetToBuffer, BodyEndedByClosingTheConnection) {
    TestHttpServer server([](const HttpRequest&) {
        HttpReply reply = Body("1-1\n2-2\n");
        // No Content-Length, so the body ends when the server closes the connection.
        reply.withLength = false;
        return reply;
    });
    const Fetched f = Fetch(server.BaseUrl() + "x");
    EXPECT_TRUE(f.success);
    EXPECT_EQ(f.body, "1-1\n2-2\n");
}

TEST(HttpGetToBuffer, FailuresReturnNothing) {
    const struct {
        const char* name;
        HttpReply reply;
    } cases[] = {
        {"404 with a body", {404, "<html>Not found</html>"}},
        {"500", {500, "1-1\n"}},
        {"301 without a Location", {301, ""}},
        {"closed before Content-Length", {200, "1-1\n2-2\n3-3\n", HttpReply::Mode::CloseEarly, 5}},
        {"reset mid-body", {200, std::string(100000, 'x'), HttpReply::Mode::Reset, 5000}},
    };
    for (const auto& c : cases) {
        TestHttpServer server([&](const HttpRequest&) { return c.reply; });
        const Fetched f = Fetch(server.BaseUrl() + "x", 1000000);
        EXPECT_FALSE(f.success) << c.name;
        EXPECT_EQ(f.bytes, 0) << c.name;
        EXPECT_FALSE(f.details.error.empty()) << c.name;
    }
}

TEST(HttpGetToBuffer, NothingListeningFailsWithAReason) {
    const int port = FreePort();
    const Fetched f = Fetch("http://127.0.0.1:" + std::to_string(port) + "/x");
    EXPECT_FALSE(f.success);
    // "onnect" matches the error text whether it starts with "connect" or "Connect".
    EXPECT_NE(f.details.error.find("onnect"), std::string::npos) << f.details.error;
}

TEST(HttpGetToBuffer, ClearedSessionFailsWithoutNetwork) {
    TestHttpServer server([](const HttpRequest&) { return Body("x"); });
    InternetSessionField field{OpenInternetSession()};
    CloseInternetSession(field);
    // Closing leaves the field null, so the fetch below fails before any connection.
    EXPECT_EQ(field.load(), nullptr);
    const Fetched f = Fetch(field, server.BaseUrl() + "x", 100);
    EXPECT_FALSE(f.success);
    CloseInternetSession(field); // a second close finds nothing and does nothing
    // The pause gives a stray connection time to be recorded before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpGetToBuffer, ClosingTheSessionEndsAStalledTransferAtOnce) {
    // A stall before any body byte and a stall after 3 bytes.
    for (const std::size_t sentBeforeStall : {std::size_t(0), std::size_t(3)}) {
        TestHttpServer server([&](const HttpRequest&) {
            return HttpReply{200, "1-1\n2-2\n", HttpReply::Mode::Stall, sentBeforeStall};
        });
        InternetSessionField field{OpenInternetSession()};
        Clock::time_point closedAt;
        std::thread stopper([&] {
            ASSERT_TRUE(server.WaitForStall(5000));
            // Let the transfer settle into its wait for data.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            closedAt = Clock::now();
            CloseInternetSession(field);
        });
        const Fetched f = Fetch(field, server.BaseUrl() + "x", 100);
        const auto took = Clock::now() - closedAt;
        stopper.join();
        EXPECT_FALSE(f.success);
        // At once: not when the wait for data next times out by itself.
        EXPECT_LT(took, std::chrono::milliseconds(100));
    }
}

TEST(ExtractHostName, HostOnlyInLowerCase) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"HTTP://Example.COM/Path/X", "example.com"},
        {"  http://a.b:8080/x\r\n", "a.b"},
        {"https://user@Host.example:443", "host.example"},
        {"host.example/dir/file", "host.example"},
        {"http://[::1]:8080/", "[::1]"},
        {"http://h?Ids=1", "h"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractHostName(c.url), c.host) << c.url;
}

// https with certificate checks, against openssl's own test server.
class HttpsTest : public testing::Test {
protected:
    void SetUp() override {
        // Without openssl on the PATH the test is skipped, not failed.
        if (std::system("command -v openssl >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "openssl not installed";
        dir_ = std::filesystem::temp_directory_path() /
               ("quendra-https-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // With -HTTP the server sends the file as the whole response, headers included.
        std::ofstream(dir_ / "ids.txt")
            << "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n7-3\r\n";
        const std::string d = dir_.string();
        ASSERT_EQ(std::system(("cd '" + d +
                               "' && openssl req -x509 -newkey rsa:2048 -nodes "
                               "-keyout key.pem -out cert.pem -days 1 -subj /CN=127.0.0.1 "
                               "-addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1")
                                  .c_str()),
                  0);
        port_ = FreePort();
        // The child runs s_server from the directory with the certificate and the files it serves.
        // If exec fails, _exit(127) ends the child at once.
        server_ = ::fork();
        if (server_ == 0) {
            ::chdir(d.c_str());
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-HTTP", "-accept", accept.c_str(),
                     "-cert", "cert.pem", "-key", "key.pem", (char*)nullptr);
            ::_exit(127);
        }
        // Up to 100 tries 50 ms apart, about 5 s in all.
        ASSERT_TRUE(WaitUntilListening());
    }
    void TearDown() override {
        // SIGKILL and waitpid end and reap the child server. The error_code form of remove_all
        // keeps cleanup from throwing.
        if (server_ > 0) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool WaitUntilListening() const {
        for (int i = 0; i < 100; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(std::uint16_t(port_));
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Url(const char* file = "ids.txt") const {
        return "https://127.0.0.1:" + std::to_string(port_) + "/" + file;
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t server_ = -1;
};

TEST_F(HttpsTest, UnknownCertificateIsRefused) {
    InternetSessionField field{OpenInternetSession()};
    const Fetched f = Fetch(field, Url(), 100);
    EXPECT_FALSE(f.success);
    // A default session does not trust the self-signed certificate, and the error names the
    // certificate.
    EXPECT_NE(f.details.error.find("certificate"), std::string::npos) << f.details.error;
}

TEST_F(HttpsTest, TrustedCertificateIsRead) {
    InternetSessionOptions options;
    // Naming the test certificate as the CA file makes it trusted.
    options.caFile = (dir_ / "cert.pem").string();
    InternetSessionField field{OpenInternetSession(options)};
    const Fetched f = Fetch(field, Url(), 100);
    EXPECT_TRUE(f.success) << f.details.error;
    EXPECT_EQ(f.body, "7-3\r\n");
}

TEST_F(HttpsTest, RedirectToPlainHttpIsRefused) {
    TestHttpServer plain([](const HttpRequest&) { return Body("1-1\r\n"); });
    // s_server sends this file as a 302 that points at the plain HTTP server.
    std::ofstream(dir_ / "moved.txt")
        << "HTTP/1.0 302 Found\r\nLocation: " << plain.BaseUrl() << "ids\r\n\r\n";
    InternetSessionOptions options;
    options.caFile = (dir_ / "cert.pem").string();
    InternetSessionField field{OpenInternetSession(options)};
    const Fetched f = Fetch(field, Url("moved.txt"), 100);
    EXPECT_FALSE(f.success);
    // The plain server got no request, so the redirect was refused before any connection was made.
    EXPECT_TRUE(plain.Requests().empty());
}
