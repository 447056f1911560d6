/*
 * Tests qelHTTPClient in three layers. The first is its helpers: parseURL, post arguments and
 * multipart bodies. The second is response framing from canned bytes through responseOfBytes. The
 * third is full requests and downloads against tHTTPTestServer on the loopback address. Server
 * tests queue replies with start, run request or download, and compare the raw requests the server
 * recorded byte for byte, so header order and spelling are checked too. Failures are checked by
 * the boolean result and by getLastError, whose codes distinguish time-outs, cut bodies, size
 * limits, redirect loops and refused schemes. Every client wait is bounded, so a broken server
 * cannot hold the run.
 */
#include "framework/files/kavoFileAtomic.h"
#include "framework/net/qelHTTPClient.h"
#include "tests/support/httpTestServer.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using tClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each test's client waits at most a second for the local server.
constexpr unsigned int kTestTimeoutMs = 1000;

// Reads the file in binary as one string. A file that cannot be opened gives an empty string.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through c(), so the result ends at the response's first zero byte.
std::string bodyOf(qelHTTPClient& client) {
    return client.getResponse().c();
}

// ---- Addresses ------------------------------------------------------------------------------------

struct tURLCase {
    const wchar_t* url;
    const wchar_t* scheme;
    const wchar_t* host;
    unsigned short port;
    // What parseURL writes to its path output: the whole address rebuilt with the port always
    // spelled out.
    const wchar_t* rebuilt;
};

TEST(HTTPClient, ParseURLSplitsAndRebuildsTheAddress) {
    const tURLCase cases[] = {
        {L"http://host:8080/a/b", L"http", L"host", 8080, L"http://host:8080/a/b"},
        {L"http://host", L"http", L"host", 80, L"http://host:80"},
        {L"https://h/x", L"https", L"h", 443, L"https://h:443/x"},
        {L"example.org/index", L"http", L"example.org", 80, L"http://example.org:80/index"},
        {L"host:81/p?q=1", L"http", L"host", 81, L"http://host:81/p?q=1"},
    };
    qelHTTPClient client;
    for (const tURLCase& c : cases) {
        wchar_t scheme[16], host[64], path[256];
        unsigned short port = 0;
        // 16, 64 and 256 are the capacities of the scheme, host and path outputs, in wchar_t.
        ASSERT_TRUE(client.parseURL(c.url, scheme, 16, host, 64, port, path, 256)) << kavoStr(c.url).c();
        EXPECT_STREQ(scheme, c.scheme);
        EXPECT_STREQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_STREQ(path, c.rebuilt);
    }
}

TEST(HTTPClient, ParseURLRefusesWhatDoesNotFitOrCannotBeSent) {
    const wchar_t* refused[] = {
        L"http://a-host-longer-than-its-output/x", // the host output holds 8 characters
        L"http://host:99999/",                     // no such port
        L"http://host:/",                          // an empty port
        L"http:///x",                              // no host
        L"http://us er@host/",                     // a blank cannot be sent
        L"http://host/a\r\nX-Injected: 1",         // nor a line break
    };
    qelHTTPClient client;
    for (const wchar_t* url : refused) {
        wchar_t scheme[16] = L"kept", host[8] = L"kept", path[64] = L"kept";
        unsigned short port = 7;
        EXPECT_FALSE(client.parseURL(url, scheme, 16, host, 8, port, path, 64)) << kavoStr(url).c();
        // Refusal leaves host and port as they were, so a caller can rely on the outputs only
        // after true.
        EXPECT_STREQ(host, L"kept");
        EXPECT_EQ(port, 7);
    }
    // The rebuilt address must fit the path output as well.
    wchar_t scheme[16], host[16], path[16];
    unsigned short port = 0;
    EXPECT_FALSE(client.parseURL(L"http://h/a-long-path", scheme, 16, host, 16, port, path, 16));
}

// ---- Bodies ---------------------------------------------------------------------------------------

TEST(HTTPClient, PostArgumentsJoinAsGiven) {
    qelHTTPClient client;
    client.addPostArg("a", 1u);
    client.addPostArg("b", 2u);
    kavoStr text;
    // The return value is the joined text's length: "a=1&b=2" is 7.
    EXPECT_EQ(client.getPostArgs(&text), 7);
    EXPECT_STREQ(text.c(), "a=1&b=2");

    client.clearPostArgs();
    // An argument with an empty name adds its value as written, with no "=" and no encoding.
    client.addPostArg("", "raw%20text");
    client.addPostArg("x", "y");
    client.getPostArgs(&text);
    EXPECT_STREQ(text.c(), "raw%20text&x=y");
}

TEST(HTTPClient, MultipartBodyOfOneTextArgumentIsExact) {
    qelHTTPClient client;
    client.addPostArg("n", "v");
    char* body = nullptr;
    // allocMPFD allocates the body and returns its length, which getMPFDLength then repeats.
    // freeMPFD releases it and sets the pointer to null.
    const unsigned int length = client.allocMPFD(&body, qelHTTPClient::kBoundary);
    ASSERT_NE(body, nullptr);
    const std::string expected = "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
                                 "Content-Disposition: form-data; name=\"n\"\r\n\r\n"
                                 "v\r\n"
                                 "----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n";
    EXPECT_EQ(std::string(body, length), expected);
    EXPECT_EQ(client.getMPFDLength(), length);
    client.freeMPFD(&body);
    EXPECT_EQ(body, nullptr);
}

// The buffer is exactly as long as the body: a long value or a file writes no byte past it.
TEST(HTTPClient, MultipartBodyHoldsLongValuesAndFilesExactly) {
    tTempFolder temp;
    const std::string file = temp.file("sample.bin");
    const std::string content(5000, '\x01');
    std::ofstream(file, std::ios::binary) << content;

    qelHTTPClient client;
    client.addPostArg("long", kavoStr(std::string(100000, 'x').c_str()));
    client.addPostArg("upload", kavoStr(file.c_str()), true);
    char* body = nullptr;
    const unsigned int length = client.allocMPFD(&body, qelHTTPClient::kBoundary);
    ASSERT_NE(body, nullptr);
    const std::string text(body, length);
    client.freeMPFD(&body);
    EXPECT_EQ(client.getMPFDLength(), length);
    // The 100,000-byte value ends right before the next boundary, so no byte is lost. The file
    // part carries its base name and an octet-stream type.
    EXPECT_NE(text.find(std::string(100000, 'x') + "\r\n----MULTI"), std::string::npos);
    EXPECT_NE(
        text.find(
            "name=\"upload\"; filename=\"sample.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
            content + "\r\n"),
        std::string::npos);

    // A file that is gone gives no body.
    client.clearPostArgs();
    client.addPostArg("upload", kavoStr(temp.file("missing.bin").c_str()), true);
    // An upload whose file is missing gives length 0, a null body and a nonzero last error.
    EXPECT_EQ(client.allocMPFD(&body, qelHTTPClient::kBoundary), 0u);
    EXPECT_EQ(body, nullptr);
    EXPECT_NE(client.getLastError(), 0);
}

// ---- Responses read from memory --------------------------------------------------------------------

struct tResponseCase {
    const char* name; // one of the canned responses
    bool accepted;
    const char* body;
    int error; // the last error afterwards
};

TEST(HTTPClient, ResponsesAreFramedOrRefused) {
    const tResponseCase cases[] = {
        {"length", true, "hello", 0},
        {"chunked", true, "Wikipedia", 0},
        {"close", true, "until the end", 0},
        {"continue", true, "ok", 0},
        {"not-found", true, "not found", 0},
        {"no-content", false, "", 0},
        {"bad-length", false, "", qelHTTPClient::kErrBadResponse},
        {"bad-chunk", false, "", qelHTTPClient::kErrBadResponse},
        {"cut", false, "short", qelHTTPClient::kErrClosed},
    };
    for (const tResponseCase& c : cases) {
        // Each case looks up its canned response by name. ASSERT_NE ends the test if a name is not
        // among them.
        const auto& canned = cannedHTTPResponses();
        const auto found = std::find_if(canned.begin(), canned.end(), [&](const tCannedResponse& r) {
            return std::strcmp(r.name, c.name) == 0;
        });
        ASSERT_NE(found, canned.end()) << c.name;
        qelHTTPClient client;
        // "no-content" is refused with no error set, so only the result tells it apart. "cut"
        // keeps the five bytes that arrived and reports kErrClosed.
        EXPECT_EQ(client.responseOfBytes(found->bytes.data(), static_cast<unsigned int>(found->bytes.size())),
                  c.accepted)
            << c.name;
        EXPECT_STREQ(client.getResponse().c(), c.body) << c.name;
        EXPECT_EQ(client.getLastError(), c.error) << c.name;
        // responseOfBytes leaves the response header empty in every case, accepted or not.
        EXPECT_STREQ(client.getResponseHeader().c(), "") << c.name;
    }
}

TEST(HTTPClient, MalformedHeadsAreRefused) {
    // Ten bytes longer than the header buffer, so the head cannot fit whatever else it holds.
    const std::string endless(qelHTTPClient::kHeaderBytes + 10, 'a');
    const std::string cases[] = {
        "",                                                                     // nothing at all
        "HTTP/1.1 200 OK\r\nContent-Length: 5",                                 // the head never ends
        "HTTP/1.1 200 OK\r\nX: " + endless + "\r\n\r\n",                        // beyond the header buffer
        "HTTP/1.1 2x0 OK\r\n\r\n",                                              // status not numeric
        "SMTP 220 ready\r\n\r\n",                                               // not HTTP
        "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n12abc",                // length not numeric
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", // two lengths
        "HTTP/1.1 200 OK\r\nbroken line\r\n\r\nx",                              // a line without a colon
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string("200000\r\n"), // chunk > 1 MiB
    };
    for (const std::string& bytes : cases) {
        qelHTTPClient client;
        EXPECT_FALSE(client.responseOfBytes(bytes.data(), static_cast<unsigned int>(bytes.size())))
            << bytes.substr(0, 60);
        EXPECT_NE(client.getLastError(), 0) << bytes.substr(0, 60);
    }
}

// ---- Against the local server ----------------------------------------------------------------------

class HTTPServer : public ::testing::Test {
protected:
    tHTTPTestServer server;
    qelHTTPClient client;

    void SetUp() override {
        // ASSERT in SetUp skips the test body when the server could not listen.
        ASSERT_TRUE(server.listening());
        client.setTimeout(kTestTimeoutMs);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
};

TEST_F(HTTPServer, GetStoresTheCookieAndTheSizeAndSendsTheCookieBack) {
    server.start({tHTTPTestServer::reply(200, "hello", "Set-Cookie: session=42\r\n"),
                  tHTTPTestServer::reply(200, "again")});
    ASSERT_TRUE(client.request(kavoStr(server.url("/a?b=1").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(bodyOf(client), "hello");
    EXPECT_EQ(client.getResponseSize(), 5u);
    EXPECT_STREQ(client.getCookie().c(), "session=42");
    // queryHTTPResponse gives the raw body bytes. Their first 5 are checked.
    EXPECT_EQ(std::string(client.queryHTTPResponse(), 5), "hello");

    // The follower is built from the first client and sends the stored cookie. Method 0 is sent as
    // GET, as the recorded request shows.
    qelHTTPClient follower(&client);
    follower.setTimeout(kTestTimeoutMs);
    ASSERT_TRUE(follower.request(kavoStr(server.url("/b").c_str()), 0));
    EXPECT_EQ(bodyOf(follower), "again");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // With no cookie yet, the first request carries only Host and the three fixed headers. In the
    // second, Cookie sits between Host and Cache-Control.
    EXPECT_EQ(requests[0],
              "GET /a?b=1 HTTP/1.1\r\nHost: " + host() +
                  "\r\nCache-Control: no-cache\r\nProxy-Connection: Keep-Alive\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(requests[1], "GET /b HTTP/1.1\r\nHost: " + host() +
                               "\r\nCookie: session=42\r\nCache-Control: no-cache\r\nProxy-Connection: "
                               "Keep-Alive\r\nAccept: */*\r\n\r\n");
}

TEST_F(HTTPServer, PostSendsTheFormWithTheHeadersInOrder) {
    server.start({tHTTPTestServer::reply(200, "a"), tHTTPTestServer::reply(200, "b")});
    client.addHeaderArg("X-First", "1");
    client.addPostArg("a", 1u);
    client.addPostArg("b", 2u);
    ASSERT_TRUE(client.request(kavoStr(server.url("/form").c_str()), qelHTTPClient::kPOST));

    // A caller's own type takes the place of the form type.
    client.addHeaderArg("content-type", "text/plain");
    ASSERT_TRUE(client.request(kavoStr(server.url("/text").c_str()), qelHTTPClient::kPUT));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Header arguments come right after Host and before the form's Content-Type. Both header and
    // post arguments persist, so the second request repeats X-First and the body "a=1&b=2".
    EXPECT_EQ(requests[0], "POST /form HTTP/1.1\r\nHost: " + host() +
                               "\r\nX-First: 1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                               "Cache-Control: no-cache\r\nProxy-Connection: Keep-Alive\r\nAccept: */*\r\n"
                               "Content-Length: 7\r\n\r\na=1&b=2");
    EXPECT_EQ(requests[1],
              "PUT /text HTTP/1.1\r\nHost: " + host() +
                  "\r\nX-First: 1\r\ncontent-type: text/plain\r\nCache-Control: no-cache\r\n"
                  "Proxy-Connection: Keep-Alive\r\nAccept: */*\r\nContent-Length: 7\r\n\r\na=1&b=2");
}

TEST_F(HTTPServer, MultipartPostSendsOneExactLength) {
    server.start({tHTTPTestServer::reply(200, "stored")});
    client.addPostArg("n", "v");
    ASSERT_TRUE(client.request(kavoStr(server.url("/up").c_str()), qelHTTPClient::kPOSTMPFD));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& sent = requests[0];
    EXPECT_NE(sent.find("Content-Type: multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"),
              std::string::npos);
    const std::size_t first = sent.find("Content-Length: ");
    ASSERT_NE(first, std::string::npos);
    // Searching again from just past the first match must find nothing, so the length is sent
    // once.
    EXPECT_EQ(sent.find("Content-Length: ", first + 1), std::string::npos) << "one length only";
    EXPECT_TRUE(
        sent.ends_with("\r\n\r\n----MULTI-PARTS-FORM-DATA-BOUNDARY\r\nContent-Disposition: form-data; "
                       "name=\"n\"\r\n\r\nv\r\n----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n"));
}

TEST_F(HTTPServer, ChunkedAndCloseDelimitedBodiesArrive) {
    const auto& canned = cannedHTTPResponses();
    auto bytesOf = [&](const char* name) {
        for (const tCannedResponse& r : canned)
            if (std::strcmp(r.name, name) == 0) return std::string(r.bytes);
        return std::string();
    };
    // The canned bytes are sent exactly as written, one reply for each request.
    server.start({{bytesOf("chunked")}, {bytesOf("close")}});
    ASSERT_TRUE(client.request(kavoStr(server.url("/c").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(bodyOf(client), "Wikipedia");
    ASSERT_TRUE(client.request(kavoStr(server.url("/d").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(bodyOf(client), "until the end");
}

TEST_F(HTTPServer, RedirectsAreFollowedAndSeeOtherTurnsAPostIntoAGet) {
    // The 302 names an absolute address. The 303 names the relative "result", which is resolved
    // against "/forms/send" to "/forms/result".
    server.start({tHTTPTestServer::reply(302, "", "Location: " + server.url("/moved") + "\r\n"),
                  tHTTPTestServer::reply(200, "arrived"),
                  tHTTPTestServer::reply(303, "", "Location: result\r\n"),
                  tHTTPTestServer::reply(200, "result")});
    ASSERT_TRUE(client.request(kavoStr(server.url("/old").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(bodyOf(client), "arrived");

    client.addPostArg("a", 1u);
    ASSERT_TRUE(client.request(kavoStr(server.url("/forms/send").c_str()), qelHTTPClient::kPOST));
    EXPECT_EQ(bodyOf(client), "result");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_TRUE(requests[1].starts_with("GET /moved HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[2].starts_with("POST /forms/send HTTP/1.1\r\n"));
    EXPECT_TRUE(requests[3].starts_with("GET /forms/result HTTP/1.1\r\n"));
    // After the 303 the request turns into a GET without body or Content- headers.
    EXPECT_EQ(requests[3].find("Content-"), std::string::npos) << "the form stays behind";
}

TEST_F(HTTPServer, RedirectLoopEndsAfterTenHops) {
    std::vector<tHTTPTestServer::tReply> replies(12, tHTTPTestServer::reply(307, "", "Location: /again\r\n"));
    server.start(replies);
    // Twelve redirects are queued. The first request plus ten followed hops make 11 connections,
    // and then the client gives up with kErrRedirects.
    EXPECT_FALSE(client.request(kavoStr(server.url("/again").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(client.getLastError(), qelHTTPClient::kErrRedirects);
    EXPECT_EQ(server.connections(), 11);
}

TEST_F(HTTPServer, BodyBeyondTheBufferKeepsItsStartAndFails) {
    std::string body(qelHTTPClient::kBodyBytes + 1, 'b');
    body[0] = 'a';
    server.start({tHTTPTestServer::reply(200, body)});
    EXPECT_FALSE(client.request(kavoStr(server.url("/big").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(client.getLastError(), qelHTTPClient::kErrBodyCut);
    // The response keeps exactly kBodyBytes and its first byte 'a', so the cut drops the end and
    // not the start.
    EXPECT_EQ(client.getResponse().clen(), static_cast<int>(qelHTTPClient::kBodyBytes));
    EXPECT_EQ(client.queryHTTPResponse()[0], 'a');
}

TEST_F(HTTPServer, SilentServerGivesFalseWithinTheTimeOut) {
    server.start({{"", true}});
    client.setTimeout(200);
    const auto started = tClock::now();
    EXPECT_FALSE(client.request(kavoStr(server.url("/wait").c_str()), qelHTTPClient::kGET));
    // The 5 s limit only catches a hang. The failure must report kErrTimeout and not some other
    // error.
    EXPECT_LT(tClock::now() - started, 5s);
    EXPECT_EQ(client.getLastError(), qelHTTPClient::kErrTimeout);
}

TEST_F(HTTPServer, DownloadCreatesTheFolderAndOnlyAWholeBodyReplacesTheFile) {
    tTempFolder temp;
    const std::string target = temp.file("new/folder/page.txt");
    server.start({tHTTPTestServer::reply(200, "page one"),
                  {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut short"}});
    ASSERT_TRUE(client.download(kavoStr(server.url("/p").c_str()), kavoStr(target.c_str())));
    EXPECT_EQ(readWhole(target), "page one");

    // The failed download leaves the earlier file whole, and the folder holds only page.txt.
    EXPECT_FALSE(client.download(kavoStr(server.url("/p").c_str()), kavoStr(target.c_str())));
    EXPECT_EQ(readWhole(target), "page one");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.file("new/folder")))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

// A server that sends a byte before each read's time-out would hold a request as long as it
// likes: the request's deadline ends it, in the head as in the body, whether set or the default.
TEST_F(HTTPServer, DrippingServerEndsAtTheRequestsDeadline) {
    const struct {
        const char* name;
        tHTTPTestServer::tReply reply;
        unsigned int deadlineMs; // 0: the default, some time-outs
    } cases[] = {
        {"head", {"HTTP/1.1 200 OK\r\nX-Slow: ", false, "a", 10}, 300},
        {"body", {"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n", false, "b", 10}, 300},
        {"body, default deadline", {"HTTP/1.1 200 OK\r\n\r\n", false, "c", 10}, 0},
    };
    for (const auto& c : cases) {
        tHTTPTestServer dripping;
        ASSERT_TRUE(dripping.listening());
        dripping.start({c.reply}, 8000);
        qelHTTPClient patient;
        // For the default-deadline case, the time-out is 200 ms so that the default deadline ends
        // well before the server stops dripping.
        patient.setTimeout(c.deadlineMs ? kTestTimeoutMs : 200);
        patient.setDeadline(c.deadlineMs);
        EXPECT_FALSE(patient.request(kavoStr(dripping.url("/slow").c_str()), qelHTTPClient::kGET)) << c.name;
        EXPECT_EQ(patient.getLastError(), qelHTTPClient::kErrTimeout) << c.name;
    }
}

// A body without end, whether it says so or not, ends at the download's limit: the file it would
// replace stays as it was, and no temporary file is left.
TEST_F(HTTPServer, EndlessDownloadEndsAtTheLimitAndKeepsTheOldFile) {
    tTempFolder temp;
    std::filesystem::create_directory(temp.file("pages"));
    const std::string target = temp.file("pages/page.txt");
    std::ofstream(target) << "old page";
    const std::string piece(64 * 1024, 'x');
    // Pieces of 64 KiB against a 256 KiB limit. One body runs to the close and one claims
    // 999999999 bytes, and both must stop at the limit with kErrTooLarge.
    server.start({{"HTTP/1.1 200 OK\r\n\r\n", false, piece, 1},
                  {"HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n", false, piece, 1}},
                 3000);
    client.setDownloadLimit(256 * 1024);
    for (const char* framing : {"to the close", "by its length"}) {
        EXPECT_FALSE(client.download(kavoStr(server.url("/endless").c_str()), kavoStr(target.c_str())))
            << framing;
        EXPECT_EQ(client.getLastError(), qelHTTPClient::kErrTooLarge) << framing;
        EXPECT_EQ(readWhole(target), "old page") << framing;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.file("pages")))
            ++files;
        // Only page.txt remains, with its old content, after each refused download.
        EXPECT_EQ(files, 1u) << framing;
    }
}

TEST_F(HTTPServer, SecureAddressesAreRefusedWithoutConnecting) {
    server.start({tHTTPTestServer::reply(200, "never")}, 300);
    // An https address is refused with kErrScheme, and the server counts no connection.
    EXPECT_FALSE(client.request(kavoStr(("https://127.0.0.1:" + std::to_string(server.port()) + "/").c_str()),
                                qelHTTPClient::kGET));
    EXPECT_EQ(client.getLastError(), qelHTTPClient::kErrScheme);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(HTTPServer, RedirectToAnotherHostDropsTheCookie) {
    tHTTPTestServer other;
    ASSERT_TRUE(other.listening());
    other.start({tHTTPTestServer::reply(200, "elsewhere")});
    server.start({tHTTPTestServer::reply(302, "", "Location: " + other.url("/x") + "\r\n")});
    // The cookie set by the caller goes to the first host. After the redirect to the other
    // server's port it is not sent.
    client.setCookie("secret=1");
    ASSERT_TRUE(client.request(kavoStr(server.url("/go").c_str()), qelHTTPClient::kGET));
    EXPECT_EQ(bodyOf(client), "elsewhere");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].find("Cookie"), std::string::npos);
    EXPECT_NE(server.requests()[0].find("Cookie: secret=1\r\n"), std::string::npos);
}

} // namespace
