#pragma once

// A small HTTP server for the client's tests: it listens on 127.0.0.1 only, on a port the system
// picks, and answers on a thread of its own. Each connection takes the next canned reply in order
// (one reply per connection, then the connection closes); after the last reply, or once its time
// runs out, it accepts nothing more. It records every request it read, head and body. A reply may
// go on without end, at full speed or a piece at a time.
//
//     tHTTPTestServer server;
//     server.start({tHTTPTestServer::reply(200, "hello")});
//     client.request(server.url("/a"), 2);
//     server.requests()[0]   // "GET /a HTTP/1.1\r\nHost: ..."

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class tHTTPTestServer {
public:
    struct tReply {
        std::string bytes;   // sent as they are
        bool silent = false; // read the request and never answer until the server stops
        // Sent after bytes over and over until the client goes or the server stops: an endless
        // body, or with a pause a server that keeps the request alive a piece at a time.
        std::string endless = {};
        int pauseMs = 0; // before each piece of endless
    };

    // Binds and listens; the serving thread starts with start(). A server that cannot listen
    // reports it through listening().
    tHTTPTestServer();
    // Stops serving (a silent reply ends then) and joins the thread.
    ~tHTTPTestServer();
    tHTTPTestServer(const tHTTPTestServer&) = delete;
    tHTTPTestServer& operator=(const tHTTPTestServer&) = delete;

    // Serves the replies in order, for at most maxMs milliseconds in all.
    void start(std::vector<tReply> replies, int maxMs = 10000);
    bool listening() const { return listener >= 0; }
    unsigned short port() const { return boundPort; }
    // "http://127.0.0.1:<port>" + path.
    std::string url(std::string_view path) const;
    // Every request read so far, one per connection, as received.
    std::vector<std::string> requests() const;
    int connections() const { return accepted.load(); }

    // A whole reply: the status line, a Content-Length framed body and any extra header lines
    // (each ending in "\r\n").
    static tReply reply(int status, std::string_view body, std::string_view headers = {});

private:
    int listener = -1;
    unsigned short boundPort = 0;
    std::thread serving;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    mutable std::mutex lock;
    std::vector<std::string> received;

    void serve(std::vector<tReply> replies, int maxMs);
};

// The canned responses of the client's tests, also the seeds of the response fuzz target: each a
// whole response as a server sends it. Redirect targets are relative, so they need no port.
struct tCannedResponse {
    const char* name;
    std::string_view bytes;
};
const std::vector<tCannedResponse>& cannedHTTPResponses();
