/*
 * A blocking HTTP/1.1 client over plain sockets, with http as its only scheme. startRequest parses
 * the address, and requestOfURI picks the send path by method. createRequest builds the message,
 * and sendRequest connects, sends, reads the head and follows redirects, all under one deadline.
 * response() then reads the body through readBody into a sink, either the body buffer or an
 * atomically replaced file. After that, noteResponseFields keeps the cookie and the announced
 * size. readResponseHead leaves status, framing, contentLength and location for readBody and
 * followRedirect. releaseRequest drops the message and the stream, which closes the socket.
 * responseOfBytes runs the same reading path over bytes in memory.
 */
#include "framework/net/qelHTTPClient.h"

#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileAtomic.h"
#include "framework/net/qelByteSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The request being built and sent: what goes on the wire and where to.
struct qelHTTPClient::tMessage {
    int method = kGET;
    std::string methodName;
    std::string host;
    unsigned short port = 80;
    std::string target; // the request line's path, from "/"
    std::vector<std::pair<std::string, std::string>> headers;
    const void* body = nullptr; // null: a method without a body
    // Counts only while body is non-null; sendRequest zeroes it for a null body.
    unsigned int size = 0;
};

// Where the bytes of a body go.
class qelHTTPClient::tSink {
public:
    virtual ~tSink() = default;
    // False when the bytes cannot all be taken; failure says why.
    virtual bool put(const char* bytes, unsigned int count) = 0;
    // Set by put before it returns false; readBody hands it to fail as the request's error.
    int failure = 0;
};

namespace {

constexpr unsigned int kMaxScheme = 16;
constexpr unsigned int kMaxHost = 256;
// In wide characters, for the rebuilt address with its explicit port and its terminator.
constexpr unsigned int kMaxAddress = 8192;
// readLine keeps one byte for the terminator, so a chunk-size line may hold 1023 bytes.
constexpr unsigned int kChunkLineBytes = 1024;
constexpr int kMaxInterimResponses = 8;
// Eight hex digits reach at most 0xFFFFFFFF, so the size cannot overflow as it is built.
constexpr unsigned int kMaxChunkHexDigits = 8;
// 18 nines is below the largest long long, so parseLength cannot overflow.
constexpr unsigned int kMaxLengthDigits = 18;

struct tURLParts {
    std::wstring scheme;
    std::wstring host;
    unsigned short port = 80;
    std::wstring path;
};

bool isSchemeChar(wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
           ch == L'+' || ch == L'-' || ch == L'.';
}

// No brackets or colons remain after the port is cut off, so an IPv6 literal host is refused.
bool isHostChar(wchar_t ch) {
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
           ch == L'-' || ch == L'.' || ch == L'_';
}

// Splits an address; false for one that cannot be sent as it is.
bool splitURL(const std::wstring& url, tURLParts& parts) {
    for (wchar_t ch : url)
        if (ch <= L' ' || ch == 0x7F) return false;
    std::size_t hostStart = 0;
    parts.scheme = L"http";
    const std::size_t colon = url.find(L':');
    // A colon counts as ending a scheme only when a "/" follows. "host:8080/x" keeps the default
    // http scheme and treats 8080 as its port.
    if (colon != std::wstring::npos && colon + 1 < url.size() && url[colon + 1] == L'/') {
        // "http:/x" and ":/x" are refused rather than read as a host.
        if (colon == 0 || url.compare(colon, 3, L"://") != 0) return false;
        parts.scheme = url.substr(0, colon);
        if (!std::all_of(parts.scheme.begin(), parts.scheme.end(), isSchemeChar)) return false;
        hostStart = colon + 3;
    }
    // The host ends at the first "/", "?" or "#"; min turns a missing one (npos) into the text's
    // end.
    const std::size_t hostEnd = std::min(url.find_first_of(L"/?#", hostStart), url.size());
    std::wstring hostPart = url.substr(hostStart, hostEnd - hostStart);
    parts.path = url.substr(hostEnd);
    const bool secure = wcscasecmp(parts.scheme.c_str(), L"https") == 0;
    // https gets 443 here, so parseURL can still split it; createRequest then refuses the scheme.
    parts.port = secure ? 443 : 80;
    const std::size_t portAt = hostPart.find(L':');
    if (portAt != std::wstring::npos) {
        const std::wstring digits = hostPart.substr(portAt + 1);
        // At most five digits, so value stays below 100000 before the range check. ":65536", ":0"
        // and a bare ":" are refused.
        if (digits.empty() || digits.size() > 5) return false;
        unsigned long value = 0;
        for (wchar_t ch : digits) {
            if (ch < L'0' || ch > L'9') return false;
            value = value * 10 + static_cast<unsigned long>(ch - L'0');
        }
        if (value == 0 || value > 65535) return false;
        parts.port = static_cast<unsigned short>(value);
        hostPart.resize(portAt);
    }
    if (hostPart.empty() || !std::all_of(hostPart.begin(), hostPart.end(), isHostChar)) return false;
    parts.host = std::move(hostPart);
    return true;
}

// A null out means the part is not wanted. The copy includes the terminator, and parseURL checks
// the size against the cap before calling.
bool copyOut(const std::wstring& text, wchar_t* out, unsigned int cap) {
    if (!out) return true;
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return cap > 0;
}

std::string narrow(const std::wstring& text) {
    kavoStr converted(text.c_str());
    // The wide text goes through kavoStr's own conversion to its char form.
    return converted.c();
}

bool isRedirect(int status) {
    // 300, 304 and 305 are not followed; their answer is returned as it is.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header name: visible characters but the colon.
bool isTokenText(const char* text, std::size_t length) {
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch <= ' ' || ch >= 0x7F || ch == ':') return false;
    }
    return true;
}

bool sameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Waits at most timeoutMs, and not past the deadline, for the socket to be ready; 0 when it is,
// else the failure.
int waitFor(int socket, short events, unsigned int timeoutMs, qelClock::time_point deadline,
            int timeoutCode) {
    // Same wait as qelSocketSource::read, for any poll events.
    pollfd waiting{socket, events, 0};
    int ready = 0;
    int waitMs;
    do {
        waitMs = qelWaitMs(timeoutMs, deadline);
        if (waitMs >= 0) ready = poll(&waiting, 1, waitMs);
    } while (waitMs >= 0 && ready < 0 && errno == EINTR);
    if (waitMs < 0 || ready == 0) return timeoutCode;
    if (ready < 0) return errno;
    return 0;
}

// 0 when every byte went out, else the failure.
int sendAll(int socket, const char* bytes, std::size_t count, unsigned int timeoutMs,
            qelClock::time_point deadline, int timeoutCode) {
    while (count > 0) {
        // Waits for room before each send; EAGAIN after a ready poll goes back to waiting.
        if (const int waited = waitFor(socket, POLLOUT, timeoutMs, deadline, timeoutCode)) return waited;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal.
        const ssize_t sent = send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return errno;
        }
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return 0;
}

// The connected socket, or -1 with the failure in error.
int connectTo(const std::string& host, unsigned short port, unsigned int timeoutMs,
              qelClock::time_point deadline, int& error) {
    // AF_UNSPEC lets the system return IPv6 and IPv4 addresses, tried in its order. Each connect
    // is bounded by the time-out and by the request's shared deadline.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // A name that resolves to nothing reports kErrHostNotFound rather than a system code.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = qelHTTPClient::kErrHostNotFound;
        return -1;
    }
    int connected = -1;
    error = qelHTTPClient::kErrHostNotFound;
    for (const addrinfo* entry = found; entry && connected < 0; entry = entry->ai_next) {
        const int socket =
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (socket < 0) {
            error = errno;
            continue;
        }
        int result = ::connect(socket, entry->ai_addr, entry->ai_addrlen);
        // The socket does not block, so connect reports EINPROGRESS. Its outcome is read from
        // SO_ERROR once the socket turns writable.
        if (result < 0 && errno == EINPROGRESS) {
            result = waitFor(socket, POLLOUT, timeoutMs, deadline, qelHTTPClient::kErrTimeout);
            if (result == 0) {
                int pending = 0;
                socklen_t length = sizeof pending;
                if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) < 0) pending = errno;
                result = pending;
            }
        } else if (result < 0) {
            result = errno;
        }
        if (result == 0) {
            connected = socket;
        } else {
            // Only the last failure is kept; any later address that connects ends the loop with it
            // unused.
            error = result;
            ::close(socket);
        }
    }
    freeaddrinfo(found);
    return connected;
}

// A decimal length of at most 18 digits, nothing else.
bool parseLength(const char* text, long long& value) {
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > kMaxLengthDigits) return false;
    value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A chunk-size line: 1 to 8 hex digits, then the end or an extension after ";" (blanks allowed
// before it).
bool parseChunkSize(const char* line, unsigned long& size) {
    // Example: "1A;name=x" gives 26; "0" gives 0 and ends the body; " 1A" with leading blanks has
    // no digits and is refused.
    size = 0;
    unsigned int digits = 0;
    for (; *line; ++line) {
        const char ch = *line;
        int value;
        if (ch >= '0' && ch <= '9')
            value = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            value = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            value = ch - 'A' + 10;
        else
            break;
        if (++digits > kMaxChunkHexDigits) return false;
        size = size * 16 + static_cast<unsigned long>(value);
    }
    if (digits == 0) return false;
    while (*line == ' ' || *line == '\t')
        ++line;
    return *line == '\0' || *line == ';';
}

// The body buffer: a body beyond it keeps its first bytes and is refused.
class tMemorySink : public qelHTTPClient::tSink {
public:
    // size refers to the caller's count, so bytes taken before a refusal still show in it.
    tMemorySink(char* body, unsigned int cap, unsigned int& size) : body(body), cap(cap), size(size) {}
    bool put(const char* bytes, unsigned int count) override {
        const unsigned int room = cap - size;
        // Example: cap 10, size 8, count 5 takes 2, leaves size at 10, and fails with kErrBodyCut.
        const unsigned int take = std::min(room, count);
        if (take) std::memcpy(body + size, bytes, take);
        size += take;
        if (take == count) return true;
        failure = qelHTTPClient::kErrBodyCut;
        return false;
    }

private:
    char* body;
    unsigned int cap;
    unsigned int& size;
};

class tFileSink : public qelHTTPClient::tSink {
public:
    // total never passes limit, so limit - total cannot wrap.
    tFileSink(kavoFileAtomic& file, unsigned long long limit) : file(file), limit(limit) {}
    bool put(const char* bytes, unsigned int count) override {
        // Example: limit 100, total 90, count 20 is refused before any of the 20 bytes is written.
        if (count > limit - total) {
            failure = qelHTTPClient::kErrTooLarge;
            return false;
        }
        if (file.write(bytes, 1, count) == count) {
            total += count;
            return true;
        }
        failure = file.getError() ? file.getError() : EIO;
        return false;
    }
    unsigned long long total = 0;

private:
    kavoFileAtomic& file;
    unsigned long long limit;
};

// One part of a multipart body: the text before its content, and for a file its path and size.
struct tPart {
    std::string head;
    std::string text; // a text argument's value
    bool isFile = false;
    kavoStr path;
    unsigned long long fileSize = 0;
};

} // namespace

// ---- Construction and stored values -------------------------------------------------------------

qelHTTPClient::qelHTTPClient() : bodyBuffer(new char[kBodyBytes]), headerBuffer(new char[kHeaderBytes]) {
    // Both buffers read as empty strings before the first request.
    bodyBuffer[0] = '\0';
    headerBuffer[0] = '\0';
}

qelHTTPClient::qelHTTPClient(const qelHTTPClient* other) : qelHTTPClient() {
    // Only the cookie is taken over: a null other gives a fresh client, and errors, limits and
    // arguments start from their defaults.
    if (other) cookie = other->cookie;
}

qelHTTPClient::~qelHTTPClient() {
    // Dropping the stream closes any open socket.
    releaseRequest();
}

bool qelHTTPClient::fail(int code) {
    lastError = code;
    return false;
}

int qelHTTPClient::getLastError() {
    return lastError;
}

void qelHTTPClient::resetError() {
    lastError = 0;
}

const kavoStr& qelHTTPClient::getCookie() {
    return cookie;
}

void qelHTTPClient::setCookie(const kavoStr& text) {
    cookie = text;
}

void qelHTTPClient::clearHeaderArgs() {
    headerArgs.removeAll();
}

void qelHTTPClient::addHeaderArg(const kavoStr& name, const kavoStr& value) {
    headerArgs.addItem(_tHTTPArg{name, value, 1});
}

void qelHTTPClient::clearPostArgs() {
    postArgs.removeAll();
}

void qelHTTPClient::addPostArg(const kavoStr& name, unsigned int value) {
    kavoStr text;
    text.format("%u", value);
    postArgs.addItem(_tHTTPArg{name, text, 1});
}

void qelHTTPClient::addPostArg(const kavoStr& name, const kavoStr& value, bool isFile) {
    postArgs.addItem(_tHTTPArg{name, value, isFile ? 2 : 1});
}

unsigned int qelHTTPClient::getResponseSize() {
    return responseSize;
}

const kavoStr& qelHTTPClient::getResponse() {
    return responseText;
}

const kavoStr& qelHTTPClient::getResponseHeader() {
    return responseHeader;
}

char* qelHTTPClient::queryHTTPResponse() {
    return bodyBuffer.get();
}

char* qelHTTPClient::queryHTTPResponseHeader() {
    return headerBuffer.get();
}

const char* qelHTTPClient::getContentType(const char*) {
    return "application/octet-stream";
}

void qelHTTPClient::setProgressHandle(void* handle, unsigned int value) {
    progressHandle = handle;
    progressValue = value;
}

void* qelHTTPClient::getProgressHandle() {
    return progressHandle;
}

void qelHTTPClient::setTimeout(unsigned int ms) {
    timeoutMs = ms;
}

unsigned int qelHTTPClient::getTimeout() {
    return timeoutMs;
}

void qelHTTPClient::setDeadline(unsigned int ms) {
    deadlineMs = ms;
}

unsigned int qelHTTPClient::getDeadline() {
    // With no deadline set, the deadline is kDeadlineTimeouts time-outs. The product is formed in
    // 64 bits and clamped to UINT_MAX.
    if (deadlineMs) return deadlineMs;
    return static_cast<unsigned int>(std::min<unsigned long long>(
        static_cast<unsigned long long>(timeoutMs) * kDeadlineTimeouts, UINT_MAX));
}

void qelHTTPClient::setDownloadLimit(unsigned long long bytes) {
    downloadLimit = bytes;
}

unsigned long long qelHTTPClient::getDownloadLimit() {
    return downloadLimit;
}

int qelHTTPClient::getMethod(int method) {
    // Zero and negative codes mean GET.
    return method > 0 ? method : kGET;
}

int qelHTTPClient::getPostArgumentType(int type) {
    return type > 0 ? type : 1;
}

bool qelHTTPClient::connect(const kavoStr&, const kavoStr*, const kavoStr*) {
    // Takes no action and always succeeds: the connection is opened per request in openConnection.
    return true;
}

bool qelHTTPClient::disconnect() {
    releaseRequest();
    return true;
}

// ---- Requests ---------------------------------------------------------------------------------------

bool qelHTTPClient::startRequest(const kavoStr& url, int method, const kavoStr& server, const kavoStr* user,
                                 const kavoStr* password) {
    responseText.clear();
    responseHeader.clear();
    // Its result is not checked, as it is always true.
    connect(server, user, password);
    wchar_t scheme[kMaxScheme];
    wchar_t host[kMaxHost];
    std::unique_ptr<wchar_t[]> address(new wchar_t[kMaxAddress]);
    unsigned short port = 0;
    // Only the rebuilt address is used afterwards; scheme and host are filled in only because
    // parseURL writes them.
    if (!parseURL(url, scheme, kMaxScheme, host, kMaxHost, port, address.get(), kMaxAddress))
        return fail(kErrAddress);
    return requestOfURI(address.get(), port, method);
}

bool qelHTTPClient::request(const kavoStr& url, int method, const kavoStr& server, const kavoStr* user,
                            const kavoStr* password) {
    bool whole = false;
    if (startRequest(url, getMethod(method), server, user, password)) {
        unsigned int size = 0;
        whole = response(headerBuffer.get(), kHeaderBytes, bodyBuffer.get(), kBodyBytes, size);
        // Even a failed or cut response leaves the bytes read so far in responseText.
        responseText.c(bodyBuffer.get(), static_cast<int>(size));
    }
    // Also runs when startRequest failed, so no message or socket outlives the call.
    releaseRequest();
    return whole;
}

bool qelHTTPClient::download(const kavoStr& url, const kavoStr& file, const kavoStr& server,
                             const kavoStr* user, const kavoStr* password) {
    bool whole = false;
    if (startRequest(url, kGET, server, user, password)) {
        unsigned int size = 0;
        whole = response(headerBuffer.get(), kHeaderBytes, file, &size);
    }
    releaseRequest();
    return whole;
}

bool qelHTTPClient::responseOfBytes(const char* bytes, unsigned int size) {
    releaseRequest();
    responseText.clear();
    responseHeader.clear();
    // A null pointer gives an empty source, which makes readResponseHead fail with kErrClosed. No
    // message exists here, so readBody treats the answer as one to a GET.
    stream = std::make_unique<qelByteReader>(std::make_unique<qelMemorySource>(bytes, bytes ? size : 0));
    if (!readResponseHead()) {
        stream.reset();
        return false;
    }
    unsigned int got = 0;
    const bool whole = response(headerBuffer.get(), kHeaderBytes, bodyBuffer.get(), kBodyBytes, got);
    responseText.c(bodyBuffer.get(), static_cast<int>(got));
    return whole;
}

bool qelHTTPClient::requestOfURI(const wchar_t* uri, unsigned short port, int method) {
    switch (method) {
    case kHEAD:
    case kGET:
        return requestGet(uri, port, method);
    case kPOST:
        return requestPost(uri, port, method);
    case kPOSTMPFD:
        return requestPostMPFD(uri, port);
    case kPUT:
        return requestPut(uri, port);
    case kDELETE:
        return requestDelete(uri, port);
    default:
        return fail(kErrMethod);
    }
}

bool qelHTTPClient::requestGet(const wchar_t* url, unsigned short port, int method) {
    return createRequest(url, method, port) && sendRequest(nullptr, 0);
}

bool qelHTTPClient::requestPost(const wchar_t* url, unsigned short port, int method) {
    if (!createRequest(url, method, port)) return false;
    kavoStr text;
    const int length = getPostArgs(&text);
    // The body points into text, which lives until sendRequest, redirects included, has finished
    // with it.
    return sendRequest(text.c(), static_cast<unsigned int>(length));
}

bool qelHTTPClient::requestPut(const wchar_t* url, unsigned short port) {
    // Sends the same form text as a POST, without a default Content-Type.
    return requestPost(url, port, kPUT);
}

bool qelHTTPClient::requestDelete(const wchar_t* url, unsigned short port) {
    return requestPost(url, port, kDELETE);
}

bool qelHTTPClient::requestPostMPFD(const wchar_t* url, unsigned short port) {
    if (!createRequest(url, kPOSTMPFD, port)) return false;
    char* body = nullptr;
    const unsigned int length = allocMPFD(&body, kBoundary);
    // allocMPFD has already set the error when no body could be built.
    if (!body) return false;
    kavoStr text;
    text.format("%u", length);
    // openConnection skips this header and writes its own Content-Length from length.
    const bool sent = setRequestHeader("Content-Length", text) && sendRequest(body, length);
    freeMPFD(&body);
    return sent;
}

// ---- Addresses and the request message -----------------------------------------------------------

bool qelHTTPClient::parseURL(const kavoStr& url, wchar_t* scheme, unsigned int schemeCap, wchar_t* host,
                             unsigned int hostCap, unsigned short& port, wchar_t* path,
                             unsigned int pathCap) {
    tURLParts parts;
    if (!splitURL(url.w(), parts)) return false;
    const std::wstring rebuilt =
        parts.scheme + L"://" + parts.host + L":" + std::to_wstring(parts.port) + parts.path;
    // ">=" keeps room for each terminator.
    if (parts.scheme.size() >= schemeCap || parts.host.size() >= hostCap || rebuilt.size() >= pathCap)
        return false;
    copyOut(parts.scheme, scheme, schemeCap);
    copyOut(parts.host, host, hostCap);
    copyOut(rebuilt, path, pathCap);
    port = parts.port;
    return true;
}

// The port argument is not read; the port comes from the address itself.
bool qelHTTPClient::createRequest(const wchar_t* url, int method, unsigned short) {
    releaseRequest();
    tURLParts parts;
    if (!url || !splitURL(url, parts)) return fail(kErrAddress);
    if (wcscasecmp(parts.scheme.c_str(), L"http") != 0) return fail(kErrScheme);
    // Indexed by the method code once the range check below has passed; both POST methods are sent
    // as "POST".
    static constexpr const char* names[] = {"", "HEAD", "GET", "POST", "POST", "PUT", "DELETE"};
    if (method < kHEAD || method > kDELETE) return fail(kErrMethod);
    auto built = std::make_unique<tMessage>();
    built->method = method;
    built->methodName = names[method];
    built->host = narrow(parts.host);
    built->port = parts.port;
    // The fragment is dropped and the query kept; "?q=1" becomes "/?q=1".
    std::wstring target = parts.path.substr(0, parts.path.find(L'#'));
    if (target.empty() || target[0] != L'/') target.insert(0, L"/");
    built->target = narrow(target);
    message = std::move(built);
    // Ahead of the caller's headers when set. A refused cookie or header fails the request with
    // kErrAddress and leaves no message.
    if (!cookie.isEmpty() && !setRequestHeader("Cookie", cookie)) {
        releaseRequest();
        return fail(kErrAddress);
    }
    if (!setRequestHeaders(method)) {
        releaseRequest();
        return fail(kErrAddress);
    }
    return true;
}

// Works only on a built message. A name must be a token, and a value with CR, LF or NUL is
// refused, so no value can start another header line.
bool qelHTTPClient::setRequestHeader(const kavoStr& name, const kavoStr& value) {
    if (!message) return false;
    const std::string key = name.c();
    const std::string text = value.c();
    if (!isTokenText(key.data(), key.size())) return false;
    for (char ch : text)
        if (ch == '\r' || ch == '\n' || ch == '\0') return false;
    message->headers.emplace_back(key, text);
    return true;
}

bool qelHTTPClient::setRequestHeaders(int method) {
    bool ok = true;
    bool hasType = false;
    for (int i = 0; i < headerArgs.len(); ++i) {
        const _tHTTPArg& arg = *headerArgs.getItem(i);
        // Evaluated first so that every valid header is added even after one is refused; the
        // result still reports the refusal.
        ok = setRequestHeader(arg.name, arg.value) && ok;
        // A caller's Content-Type, in any letter case, replaces the default below.
        if (arg.name.icmp("Content-Type") == 0) hasType = true;
    }
    if (!hasType && method == kPOSTMPFD)
        ok = setRequestHeader("Content-Type", kavoStr("multipart/form-data; boundary=") + kBoundary) && ok;
    else if (!hasType && method == kPOST)
        ok = setRequestHeader("Content-Type", "application/x-www-form-urlencoded") && ok;
    ok = setRequestHeader("Cache-Control", "no-cache") && ok;
    ok = setRequestHeader("Proxy-Connection", "Keep-Alive") && ok;
    ok = setRequestHeader("Accept", "*/*") && ok;
    return ok;
}

void qelHTTPClient::releaseRequest() {
    stream.reset();
    message.reset();
}

// ---- Sending ----------------------------------------------------------------------------------------

bool qelHTTPClient::sendRequest(const void* body, unsigned int size) {
    // Without a message, createRequest has not succeeded.
    if (!message) return fail(kErrAddress);
    message->body = body;
    message->size = body ? size : 0;
    // From here to the body's last byte, redirects included.
    requestDeadline = qelClock::now() + std::chrono::milliseconds(getDeadline());
    // kMaxRedirects redirects are followed; the next one fails with kErrRedirects.
    for (int redirects = 0;; ++redirects) {
        if (!openConnection()) return false;
        if (!readResponseHead()) {
            stream.reset();
            return false;
        }
        // A redirect without Location is taken as the final answer. The stream stays open for
        // response().
        if (!isRedirect(status) || location.isEmpty()) return true;
        // Every hop opens a new connection.
        stream.reset();
        if (redirects == kMaxRedirects) return fail(kErrRedirects);
        if (!followRedirect()) return false;
    }
}

bool qelHTTPClient::openConnection() {
    stream.reset();
    int error = 0;
    // The connect counts against the same deadline as the reads and sends.
    const int socket = connectTo(message->host, message->port, timeoutMs, requestDeadline, error);
    if (socket < 0) return fail(error);
    // The source owns the socket from here on.
    stream = std::make_unique<qelByteReader>(
        std::make_unique<qelSocketSource>(socket, timeoutMs, kErrTimeout, requestDeadline));

    std::string head = message->methodName + " " + message->target + " HTTP/1.1\r\nHost: " + message->host;
    // ":port" goes into Host only when the port is not 80.
    if (message->port != 80) head += ":" + std::to_string(message->port);
    head += "\r\n";
    // Host and Content-Length are the transport's: they always match what is sent.
    for (const auto& [name, value] : message->headers)
        if (!sameName(name, "Host") && !sameName(name, "Content-Length"))
            head += name + ": " + value + "\r\n";
    // Every request with a body pointer sends Content-Length, 0 included; one without sends none.
    if (message->body) head += "Content-Length: " + std::to_string(message->size) + "\r\n";
    head += "\r\n";
    int sent = sendAll(socket, head.data(), head.size(), timeoutMs, requestDeadline, kErrTimeout);
    if (sent == 0 && message->size > 0)
        sent = sendAll(socket, static_cast<const char*>(message->body), message->size, timeoutMs,
                       requestDeadline, kErrTimeout);
    // A failed send drops the stream, closing the socket before the failure is reported.
    if (sent != 0) {
        stream.reset();
        return fail(sent);
    }
    return true;
}

bool qelHTTPClient::followRedirect() {
    tURLParts parts;
    const std::wstring target = location.w();
    const std::size_t colon = target.find(L':');
    const bool absolute = colon != std::wstring::npos && target.compare(colon, 3, L"://") == 0;
    if (absolute) {
        if (!splitURL(target, parts)) return fail(kErrRedirects);
        // A redirect to https, or any scheme but http, ends the request with kErrScheme.
        if (wcscasecmp(parts.scheme.c_str(), L"http") != 0) return fail(kErrScheme);
        std::wstring path = parts.path.substr(0, parts.path.find(L'#'));
        if (path.empty() || path[0] != L'/') path.insert(0, L"/");
        const std::string host = narrow(parts.host);
        // The cookie belongs to the host that set it; another host does not get it.
        if (host != message->host || parts.port != message->port)
            std::erase_if(message->headers,
                          [](const auto& header) { return sameName(header.first, "Cookie"); });
        message->host = host;
        message->port = parts.port;
        message->target = narrow(path);
    } else {
        // The same character rule as splitURL applies to a relative target.
        for (wchar_t ch : target)
            if (ch <= L' ' || ch == 0x7F) return fail(kErrRedirects);
        std::string path = narrow(target.substr(0, target.find(L'#')));
        if (path.empty()) return fail(kErrRedirects);
        // A relative path replaces the last segment of the current path, query removed: "b"
        // against "/dir/a?x" gives "/dir/b".
        if (path[0] != '/') {
            const std::string base = message->target.substr(0, message->target.find('?'));
            path = base.substr(0, base.rfind('/') + 1) + path;
        }
        message->target = path;
    }
    // Other redirects keep the method and the body; so does a HEAD redirected with 303.
    if (status == 303 && message->method != kHEAD) {
        // The answer to a form lies elsewhere and is fetched with a GET, without the form.
        const bool hadCookie =
            std::any_of(message->headers.begin(), message->headers.end(),
                        [](const auto& header) { return sameName(header.first, "Cookie"); });
        message->method = kGET;
        message->methodName = "GET";
        message->body = nullptr;
        message->size = 0;
        // The headers are rebuilt as for a GET, dropping the form's Content-Type. The caller's
        // header arguments come back, and the client's stored cookie returns only where a Cookie
        // header had survived.
        message->headers.clear();
        if (hadCookie) setRequestHeader("Cookie", cookie);
        setRequestHeaders(kGET);
    }
    return true;
}

// ---- Reading the response ---------------------------------------------------------------------------

bool qelHTTPClient::readResponseHead() {
    // Every head line, interim answers included, is stored one after another in headerBuffer, each
    // with its terminator. So kHeaderBytes bounds the whole head, not just one line.
    char* const head = headerBuffer.get();
    unsigned int used = 0;
    auto lineFailure = [&](int result) {
        if (result == 0) return fail(kErrClosed);
        return fail(stream->error() ? stream->error() : kErrBadResponse);
    };
    for (int interim = 0;; ++interim) {
        // Reset for each answer, so nothing from an interim answer carries into the final one.
        status = 0;
        contentLength = -1;
        chunked = false;
        location.clear();
        pendingCookie.clear();
        hasPendingCookie = false;
        bool transferCoded = false;

        unsigned int length = 0;
        char* line = head + used;
        int result = stream->readLine(line, kHeaderBytes - used, length);
        if (result != 1) return lineFailure(result);
        // Example: "HTTP/1.1 200 OK" has length 15 and takes 16 bytes with its terminator.
        used += length + 1;
        // "HTTP/1.x 200 reason"
        if (length < 12 || std::strncmp(line, "HTTP/1.", 7) != 0 || line[7] < '0' || line[7] > '9' ||
            line[8] != ' ' || (length > 12 && line[12] != ' '))
            return fail(kErrBadResponse);
        for (int i = 9; i < 12; ++i) {
            if (line[i] < '0' || line[i] > '9') return fail(kErrBadResponse);
            status = status * 10 + (line[i] - '0');
        }
        // Three digits below 100, such as "099", are no status.
        if (status < 100) return fail(kErrBadResponse);

        for (;;) {
            line = head + used;
            result = stream->readLine(line, kHeaderBytes - used, length);
            // A head cut off before its empty line is a failure, never a finished answer.
            if (result != 1) return lineFailure(result == 0 ? 0 : result);
            used += length + 1;
            if (length == 0) break;
            // A folded line continues a field in a form that proxies have been fooled by: refused.
            if (line[0] == ' ' || line[0] == '\t') return fail(kErrBadResponse);
            const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
            // A line without a colon, or with blanks or controls in its name, is refused.
            if (!colon || !isTokenText(line, static_cast<std::size_t>(colon - line)))
                return fail(kErrBadResponse);
            const std::string name(line, static_cast<std::size_t>(colon - line));
            const char* value = colon + 1;
            while (*value == ' ' || *value == '\t')
                ++value;
            std::string text(value);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            if (sameName(name, "Content-Length")) {
                long long parsed = 0;
                // A repeated Content-Length must carry the same value; a differing one refuses the
                // whole answer.
                if (!parseLength(text.c_str(), parsed) || (contentLength >= 0 && contentLength != parsed))
                    return fail(kErrBadResponse);
                contentLength = parsed;
            } else if (sameName(name, "Transfer-Encoding")) {
                // Only the last coding frames the body; any other coding leaves it to the close.
                const std::size_t comma = text.rfind(',');
                std::string last = comma == std::string::npos ? text : text.substr(comma + 1);
                last.erase(0, last.find_first_not_of(" \t"));
                // "gzip, chunked" is chunked; "chunked, gzip" is read until the close.
                chunked = strcasecmp(last.c_str(), "chunked") == 0;
                transferCoded = true;
            } else if (sameName(name, "Set-Cookie")) {
                // Only the last Set-Cookie is kept. It takes effect in noteResponseFields, after
                // the body.
                pendingCookie.c(text.c_str());
                hasPendingCookie = true;
            } else if (sameName(name, "Location")) {
                location.c(text.c_str());
            }
        }
        // Chunked wins over Content-Length, and any transfer coding makes Content-Length ignored.
        // With neither, the body runs until the connection closes.
        framing = chunked              ? kFramedChunked
                  : transferCoded      ? kFramedClose
                  : contentLength >= 0 ? kFramedLength
                                       : kFramedClose;
        if (status >= 200) return true;
        // Interim answers (100 Continue and the like) come before the real one; a switch of
        // protocols was never asked for.
        if (status == 101 || interim + 1 >= kMaxInterimResponses) return fail(kErrBadResponse);
    }
}

bool qelHTTPClient::readBody(tSink& sink) {
    const int method = message ? message->method : kGET;
    // These answers carry no body, whatever their head says.
    if (method == kHEAD || status == 204 || status == 304) return true;
    // One piece on the stack; copy never asks for more than it holds.
    char piece[qelByteReader::kPieceBytes];
    // count bytes of the stream into the sink; -1 counts to the end of the connection.
    auto copy = [&](long long count) {
        while (count != 0) {
            const unsigned int want =
                count < 0 ? qelByteReader::kPieceBytes
                          : static_cast<unsigned int>(std::min<long long>(count, sizeof piece));
            const long got = stream->readSome(piece, want);
            if (got < 0) return fail(stream->error() ? stream->error() : kErrClosed);
            // An end of data ends a close-framed body well; with bytes still owed it fails with
            // kErrClosed.
            if (got == 0) return count < 0 ? true : fail(kErrClosed);
            if (!sink.put(piece, static_cast<unsigned int>(got))) return fail(sink.failure);
            if (count > 0) count -= got;
        }
        return true;
    };
    if (framing == kFramedClose) return copy(-1);
    if (framing == kFramedLength) return copy(contentLength);

    char line[kChunkLineBytes];
    unsigned int length = 0;
    for (;;) {
        int result = stream->readLine(line, sizeof line, length);
        if (result != 1)
            return fail(result == 0 ? kErrClosed : stream->error() ? stream->error() : kErrBadResponse);
        unsigned long chunk = 0;
        // A chunk larger than kBodyBytes is refused, even for a download to a file.
        if (!parseChunkSize(line, chunk) || chunk > kBodyBytes) return fail(kErrBadResponse);
        if (chunk == 0) break;
        if (!copy(static_cast<long long>(chunk))) return false;
        result = stream->readLine(line, sizeof line, length);
        // The line ending the chunk's data must be empty.
        if (result != 1 || length != 0) return fail(kErrBadResponse);
    }
    // Trailer fields, each bounded like a header line, up to the empty line.
    unsigned int used = 0;
    for (;;) {
        const int result = stream->readLine(headerBuffer.get() + used, kHeaderBytes - used, length);
        if (result != 1) return fail(result == 0 ? kErrClosed : kErrBadResponse);
        if (length == 0) return true;
        used += length + 1;
    }
}

void qelHTTPClient::noteResponseFields() {
    // A stored cookie is only replaced, never cleared, by an answer.
    if (hasPendingCookie) cookie = pendingCookie;
    // Taken from the announced length, clamped to UINT_MAX; 0 when the body was chunked or
    // close-framed.
    responseSize =
        contentLength < 0 ? 0 : static_cast<unsigned int>(std::min<long long>(contentLength, UINT_MAX));
}

bool qelHTTPClient::response(char* header, unsigned int hcap, char* body, unsigned int bcap,
                             unsigned int& size) {
    size = 0;
    if (header && hcap) header[0] = '\0';
    if (!stream) return fail(kErrClosed);
    // A null body gives cap 0, so any body byte fails with kErrBodyCut.
    tMemorySink sink(body, body ? bcap : 0, size);
    const bool whole = readBody(sink);
    if (header && hcap) header[0] = '\0';
    noteResponseFields();
    stream.reset();
    // An empty body counts as a failure, even after a complete 200.
    return whole && size > 0;
}

bool qelHTTPClient::response(char* header, unsigned int hcap, const kavoStr& file, unsigned int* size) {
    if (size) *size = 0;
    if (header && hcap) header[0] = '\0';
    if (!stream) return fail(kErrClosed);
    // A body that says it passes the limit is not begun.
    if (framing == kFramedLength && static_cast<unsigned long long>(contentLength) > downloadLimit) {
        noteResponseFields();
        stream.reset();
        return fail(kErrTooLarge);
    }
    // The body goes to a temporary beside file, which replaces file only through commit.
    kavoFileAtomic out(file);
    if (out.getError()) {
        stream.reset();
        return fail(out.getError());
    }
    // The limit also stops chunked and close-framed bodies, whose size is not known in advance.
    tFileSink sink(out, downloadLimit);
    const bool whole = readBody(sink);
    if (header && hcap) header[0] = '\0';
    noteResponseFields();
    stream.reset();
    if (size) *size = static_cast<unsigned int>(std::min<unsigned long long>(sink.total, UINT_MAX));
    // Without a whole body the temporary file goes and an older file stays.
    if (!whole || sink.total == 0) return false;
    // A nonzero code from commit means file was not replaced.
    if (const int code = out.commit()) return fail(code);
    return true;
}

// ---- Bodies -----------------------------------------------------------------------------------------

int qelHTTPClient::getPostArgs(kavoStr* out) {
    // Arguments are joined as given, without any encoding. "a"=1 and an unnamed "x" give "a=1&x".
    std::string text;
    for (int i = 0; i < postArgs.len(); ++i) {
        const _tHTTPArg& arg = *postArgs.getItem(i);
        if (i > 0) text += '&';
        if (!arg.name.isEmpty()) text += std::string(arg.name.c()) + "=";
        text += arg.value.c();
    }
    if (out) out->c(text.c_str(), static_cast<int>(text.size()));
    return static_cast<int>(text.size());
}

namespace {

// The parts of the multipart body in order, with the files measured; false when one cannot be.
bool multipartParts(const ferolArray<qelHTTPClient::_tHTTPArg>& args, const char* boundary,
                    qelHTTPClient& client, std::vector<tPart>& parts, unsigned long long& total, int& error) {
    const std::string mark = std::string("--") + boundary;
    total = 0;
    parts.clear();
    for (int i = 0; i < args.len(); ++i) {
        const qelHTTPClient::_tHTTPArg& arg = *args.getItem(i);
        tPart part;
        part.head = mark + "\r\nContent-Disposition: form-data; name=\"" + arg.name.c() + "\"";
        if (arg.type == 2) {
            // Opened only to measure the file; one that cannot be opened fails the whole body with
            // its error.
            kavoFile file(arg.value, kavoFileBase::kRead);
            if (file.getError()) {
                error = file.getError();
                return false;
            }
            kavoStr name;
            kavoStr ext;
            arg.value.splitPath(nullptr, nullptr, &name, &ext);
            part.head += std::string("; filename=\"") + name.c() + ext.c() +
                         "\"\r\nContent-Type: " + client.getContentType(arg.value.c()) + "\r\n\r\n";
            part.isFile = true;
            part.path = arg.value;
            part.fileSize = file.size();
            // The 2 is the CRLF after each part's content.
            total += part.head.size() + part.fileSize + 2;
        } else {
            part.head += "\r\n\r\n";
            part.text = arg.value.c();
            total += part.head.size() + part.text.size() + 2;
        }
        parts.push_back(std::move(part));
    }
    total += mark.size() + 4;
    return true;
}

} // namespace

unsigned long long qelHTTPClient::getMPFDLength(const char* boundary) {
    std::vector<tPart> parts;
    unsigned long long total = 0;
    int error = 0;
    // 0 also when a file cannot be opened, which no real body length can be.
    return multipartParts(postArgs, boundary ? boundary : kBoundary, *this, parts, total, error) ? total : 0;
}

unsigned int qelHTTPClient::allocMPFD(char** buffer, const char* boundary) {
    if (!buffer) return 0;
    *buffer = nullptr;
    if (!boundary) boundary = kBoundary;
    std::vector<tPart> parts;
    unsigned long long total = 0;
    int error = 0;
    if (!multipartParts(postArgs, boundary, *this, parts, total, error)) {
        fail(error);
        return 0;
    }
    // Lengths are handed on as unsigned int, so a larger body is refused.
    if (total > UINT_MAX) {
        fail(kErrBodyTooLarge);
        return 0;
    }
    // Exactly total bytes. put does not check room, so the parts written must add up to the
    // measured total.
    std::unique_ptr<char[]> out(new char[total]);
    std::size_t at = 0;
    auto put = [&](const char* bytes, std::size_t count) {
        std::memcpy(out.get() + at, bytes, count);
        at += count;
    };
    for (const tPart& part : parts) {
        put(part.head.data(), part.head.size());
        if (part.isFile) {
            // Exactly the bytes measured: a file that changed in between gives no body.
            kavoFile file(part.path, kavoFileBase::kRead);
            if (part.fileSize && file.read(out.get() + at, 1, part.fileSize) != part.fileSize) {
                fail(file.getError() ? file.getError() : kErrBodyTooLarge);
                return 0;
            }
            at += part.fileSize;
        } else {
            put(part.text.data(), part.text.size());
        }
        put("\r\n", 2);
    }
    const std::string end = std::string("--") + boundary + "--\r\n";
    put(end.data(), end.size());
    *buffer = out.release();
    return static_cast<unsigned int>(total);
}

void qelHTTPClient::freeMPFD(char** buffer) {
    if (!buffer) return;
    // Nulls the pointer, so a second call deletes nothing.
    delete[] * buffer;
    *buffer = nullptr;
}
