/*
 * Implements the loopback test server: the constructor binds a listening socket at once, and
 * start() hands the canned replies to a thread that runs serve(). serve() accepts one connection
 * per reply, reads the request with readRequest, stores it under the mutex that requests() also
 * takes, then answers with sendAll and closes the connection. Every wait goes through waitReady,
 * which polls in steps of at most kPollMs. That lets the atomic stopping flag set by the
 * destructor, or the single deadline given to start, end any wait within about one step.
 */
#include "tests/support/httpTestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tClock = std::chrono::steady_clock;

// The longest single poll or sleep, so a stop is noticed within about 20 ms.
constexpr int kPollMs = 20;
// Reading stops once a request reaches 8 MiB, whatever its Content-Length says.
constexpr std::size_t kMaxRequestBytes = 8u << 20;

// Milliseconds to the deadline, clamped to 0..kPollMs: with 5 ms left it gives 5, with 300 ms left
// 20, and past the deadline 0, which makes poll return at once.
int msLeft(tClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kPollMs));
}

// Waits, in short steps, until the socket is ready, the server stops or the deadline passes.
bool waitReady(int socket, short events, const std::atomic<bool>& stopping, tClock::time_point deadline) {
    // A poll that times out or is interrupted (EINTR) just goes round again, until the deadline
    // passes or stopping is set.
    while (!stopping.load() && tClock::now() < deadline) {
        pollfd waiting{socket, events, 0};
        const int ready = poll(&waiting, 1, msLeft(deadline));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// The request's head and, by its Content-Length, its body.
std::string readRequest(int socket, const std::atomic<bool>& stopping, tClock::time_point deadline) {
    std::string request;
    // The whole request's length once its head is complete; npos until then, which keeps reading.
    std::size_t wanted = std::string::npos;
    char piece[4096];
    while (request.size() < kMaxRequestBytes && (wanted == std::string::npos || request.size() < wanted)) {
        if (!waitReady(socket, POLLIN, stopping, deadline)) break;
        const ssize_t got = recv(socket, piece, sizeof piece, 0);
        // A closed or failed connection ends the read with whatever has arrived.
        if (got <= 0) break;
        request.append(piece, static_cast<std::size_t>(got));
        const std::size_t headEnd = request.find("\r\n\r\n");
        // Worked: a head whose blank line starts at index 100, with Content-Length: 5, gives
        // wanted = 100 + 4 + 5 = 109. A match found after the head's end, inside the body, is
        // ignored.
        if (wanted == std::string::npos && headEnd != std::string::npos) {
            std::size_t body = 0;
            const std::size_t field = request.find("\r\nContent-Length: ");
            if (field != std::string::npos && field < headEnd)
                body = std::strtoull(request.c_str() + field + 18, nullptr, 10);
            wanted = headEnd + 4 + body;
        }
    }
    return request;
}

// True when every byte went out.
bool sendAll(int socket, const std::string& bytes, const std::atomic<bool>& stopping,
             tClock::time_point deadline) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (!waitReady(socket, POLLOUT, stopping, deadline)) return false;
        // MSG_NOSIGNAL stops a client that hung up from raising SIGPIPE; the send fails instead
        // and sendAll returns false.
        const ssize_t sent = send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

tHTTPTestServer::tHTTPTestServer() {
    // On any failure listener stays -1, which listening() reports and start() checks.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads the chosen one back into
    // boundPort.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket, 8) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket);
        return;
    }
    listener = socket;
    boundPort = ntohs(address.sin_port);
}

tHTTPTestServer::~tHTTPTestServer() {
    // Setting stopping before the join ends every waitReady wait and the silent or endless loops
    // within a poll step, so the join does not wait out maxMs.
    stopping = true;
    if (serving.joinable()) serving.join();
    if (listener >= 0) ::close(listener);
}

void tHTTPTestServer::start(std::vector<tReply> replies, int maxMs) {
    // Does nothing without a listening socket or while a thread already serves, so the replies of
    // a second start are dropped.
    if (listener < 0 || serving.joinable()) return;
    serving = std::thread(
        [this, replies = std::move(replies), maxMs]() mutable { serve(std::move(replies), maxMs); });
}

std::string tHTTPTestServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(boundPort) + std::string(path);
}

std::vector<std::string> tHTTPTestServer::requests() const {
    std::lock_guard<std::mutex> hold(lock);
    return received;
}

void tHTTPTestServer::serve(std::vector<tReply> replies, int maxMs) {
    // One deadline for the whole run, shared by every connection rather than set for each.
    const tClock::time_point deadline = tClock::now() + std::chrono::milliseconds(maxMs);
    for (const tReply& reply : replies) {
        // Stops accepting at the deadline or on stop, so replies left over are never served.
        if (!waitReady(listener, POLLIN, stopping, deadline)) return;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        // Counted before the read, so connections() includes a client whose request never arrives.
        ++accepted;
        const std::string request = readRequest(connection, stopping, deadline);
        {
            std::lock_guard<std::mutex> hold(lock);
            received.push_back(request);
        }
        // A silent reply keeps the connection open without answering until stop or the deadline.
        if (reply.silent) {
            while (!stopping.load() && tClock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        } else if (sendAll(connection, reply.bytes, stopping, deadline) && !reply.endless.empty()) {
            do
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMs));
            while (!stopping.load() && tClock::now() < deadline &&
                   sendAll(connection, reply.endless, stopping, deadline));
        }
        ::close(connection);
    }
}

// Worked: reply(200, "hi") gives "HTTP/1.1 200 Canned\r\nContent-Length: 2\r\n\r\nhi"; extra
// headers go between the length line and the blank line.
tHTTPTestServer::tReply tHTTPTestServer::reply(int status, std::string_view body, std::string_view headers) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) +
                        " Canned\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                        std::string(headers) + "\r\n" + std::string(body);
    return {bytes};
}

const std::vector<tCannedResponse>& cannedHTTPResponses() {
    using namespace std::string_view_literals;
    // Built once, on the first call; each string_view points at a string literal, which lives for
    // the whole program.
    static const std::vector<tCannedResponse> responses = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: session=42\r\n\r\nhello"sv},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\nX-Trailer: 1\r\n\r\n"sv},
        {"close", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end"sv},
        {"continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"sv},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n"sv},
        {"see-other", "HTTP/1.1 303 See Other\r\nLocation: /result\r\nContent-Length: 0\r\n\r\n"sv},
        {"not-found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"sv},
        {"no-content", "HTTP/1.1 204 No Content\r\n\r\n"sv},
        {"bad-length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nx"sv},
        {"bad-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\nx"sv},
        {"cut", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"sv},
    };
    return responses;
}
