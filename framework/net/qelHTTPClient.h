#pragma once

// qelHTTPClient: a synchronous HTTP/1.1 client over POSIX sockets. It sends HEAD, GET, POST (form
// encoded or multipart), PUT and DELETE requests to "http" addresses and collects the response
// body in memory (at most 1 MiB) or in a file (at most 256 MiB unless set otherwise). One thread
// uses a client at a time; each call blocks until the server answers, but every connect, write and
// read waits at most the time-out (15 seconds unless set otherwise), so a silent server cannot hold
// the caller for ever, and a whole request ends at its deadline (four time-outs unless set
// otherwise), so neither can a server that sends a byte now and then.
//
// A response is outside data: the status line and every header line must end within the 4 MiB
// header buffer, the body is framed by Content-Length, by the chunked transfer coding or by the end
// of the connection, and a malformed or cut response ends the request with false. Redirects (301,
// 302, 303, 307, 308) are followed at most 10 times, 303 as a GET. There is no TLS: an "https"
// address is refused without connecting. There is no proxy.
//
// The last error keeps the cause of the latest failure until resetError(): a system error number
// for a failed socket or file call, or one of the negative codes below for the client's own
// refusals.

#include "framework/core/ferolArray.h"
#include "framework/core/kavoStr.h"

#include <chrono>
#include <memory>

class qelByteReader;

class qelHTTPClient {
public:
    // A header or post argument; a file argument's value is a file path.
    struct _tHTTPArg {
        kavoStr name;
        kavoStr value;
        int type = 1; // 1 text, 2 file
    };

    // Method numbers.
    static constexpr int kHEAD = 1;
    static constexpr int kGET = 2;
    static constexpr int kPOST = 3;     // form-encoded body
    static constexpr int kPOSTMPFD = 4; // multipart body
    static constexpr int kPUT = 5;
    static constexpr int kDELETE = 6;

    // The client's own failure codes.
    static constexpr int kErrScheme = -2;        // not an "http" address (https has no TLS here)
    static constexpr int kErrAddress = -3;       // an address that cannot be split or sent
    static constexpr int kErrHostNotFound = -4;  // the host name has no address
    static constexpr int kErrTimeout = -5;       // connect, write or read waited out the time-out
    static constexpr int kErrBodyCut = -6;       // the body was larger than the buffer; its start is kept
    static constexpr int kErrBadResponse = -7;   // malformed status, header, length or chunk
    static constexpr int kErrRedirects = -8;     // more than 10 redirects, or a target that cannot be sent
    static constexpr int kErrClosed = -9;        // the connection ended inside the response
    static constexpr int kErrMethod = -10;       // an unknown method number
    static constexpr int kErrBodyTooLarge = -11; // a request body beyond 4 GiB
    static constexpr int kErrTooLarge = -12;     // a download beyond its size limit

    static constexpr unsigned int kBodyBytes = 1048576;   // the body buffer
    static constexpr unsigned int kHeaderBytes = 4194304; // the header buffer
    static constexpr unsigned int kDefaultTimeoutMs = 15000;
    // A request's whole time, unless set: this many time-outs.
    static constexpr unsigned int kDeadlineTimeouts = 4;
    static constexpr unsigned long long kDefaultDownloadLimit = 256ull << 20;
    static constexpr int kMaxRedirects = 10;
    static constexpr const char* kBoundary = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

    qelHTTPClient();
    // A fresh client with the other's cookie, when one is given.
    explicit qelHTTPClient(const qelHTTPClient* other);
    virtual ~qelHTTPClient();

    qelHTTPClient(const qelHTTPClient&) = delete;
    qelHTTPClient& operator=(const qelHTTPClient&) = delete;

    virtual int getLastError();
    virtual void resetError();
    virtual const kavoStr& getCookie();
    virtual void setCookie(const kavoStr& cookie);
    virtual void clearHeaderArgs();
    virtual void addHeaderArg(const kavoStr& name, const kavoStr& value);
    // The header arguments in order, then "Content-Type" for the two POST methods unless an
    // argument sets it, then "Cache-Control", "Proxy-Connection" and "Accept". False when one
    // cannot be set.
    virtual bool setRequestHeaders(int method);
    virtual void clearPostArgs();
    virtual void addPostArg(const kavoStr& name, unsigned int value);
    virtual void addPostArg(const kavoStr& name, const kavoStr& value, bool isFile = false);
    // Sends the request and reads the response into the body buffer. True when a body of at least
    // one byte arrived whole. The three last arguments reach only connect().
    virtual bool request(const kavoStr& url, int method, const kavoStr& server = kavoEmptyStr(),
                         const kavoStr* user = nullptr, const kavoStr* password = nullptr);
    // A GET whose body goes to the file, which appears (its missing folders made) only when the
    // whole body arrived; a failure leaves an older file as it was.
    virtual bool download(const kavoStr& url, const kavoStr& file, const kavoStr& server = kavoEmptyStr(),
                          const kavoStr* user = nullptr, const kavoStr* password = nullptr);
    // The last response's "Content-Length" (0 when it had none).
    virtual unsigned int getResponseSize();
    virtual const kavoStr& getResponse();
    // Always empty: the header fields are read for the cookie and the size only.
    virtual const kavoStr& getResponseHeader();
    virtual char* queryHTTPResponse();
    virtual char* queryHTTPResponseHeader();
    // The type of a file argument in a multipart body.
    virtual const char* getContentType(const char* path);
    virtual void setProgressHandle(void* handle, unsigned int value);
    virtual void* getProgressHandle();
    // Adds a header to the current request. False without one, for an empty name, or for a name
    // or value that would break the header block (a line break, a colon in the name).
    virtual bool setRequestHeader(const kavoStr& name, const kavoStr& value);
    // Starts a request message for the address: the method's name, "Cookie" when the client has
    // one, then setRequestHeaders(). False for an address that is not "http" or cannot be sent.
    virtual bool createRequest(const wchar_t* url, int method, unsigned short port);
    // Connects, sends the message with the body and reads the response's status line and header
    // fields, following redirects. True when a final response is waiting to be read.
    virtual bool sendRequest(const void* body, unsigned int size);
    virtual void releaseRequest();
    // Splits an address into scheme, host, port and path, each output a buffer of the given count
    // of characters (terminator included). The scheme is "http" unless the address begins with
    // one ("name:/"); the port that of the address, else 443 for "https" and 80 otherwise. The
    // path output then holds the address rebuilt as "scheme://host:port/path". False (the outputs
    // untouched) for an address whose parts do not fit, with an empty host, a malformed port or a
    // character that cannot be sent.
    virtual bool parseURL(const kavoStr& url, wchar_t* scheme, unsigned int schemeCap, wchar_t* host,
                          unsigned int hostCap, unsigned short& port, wchar_t* path, unsigned int pathCap);
    // Does nothing: true.
    virtual bool connect(const kavoStr& server, const kavoStr* user, const kavoStr* password);
    // Releases the request: true.
    virtual bool disconnect();
    // Sends the request of the method to the address: false for an unknown method.
    virtual bool requestOfURI(const wchar_t* uri, unsigned short port, int method);
    // Reads the waiting response's body into body (at most bcap bytes, counted in size), clears
    // header, notes "Set-Cookie" and "Content-Length" and releases the stream. True when at least
    // one byte arrived and the body came whole: a body beyond bcap keeps its first bcap bytes and
    // gives false with kErrBodyCut.
    virtual bool response(char* header, unsigned int hcap, char* body, unsigned int bcap, unsigned int& size);
    // The same into the file, written through a temporary file that replaces it at the end.
    virtual bool response(char* header, unsigned int hcap, const kavoStr& file, unsigned int* size);
    // Reads a whole response held in memory as if a server had sent it (redirects end there, as
    // final answers), with the body going to the body buffer: the result of request().
    virtual bool responseOfBytes(const char* bytes, unsigned int size);
    // The post arguments as "name=value" joined by "&" (a pair with an empty name gives only its
    // value), used as given; the length.
    virtual int getPostArgs(kavoStr* out);
    virtual bool requestGet(const wchar_t* url, unsigned short port, int method);
    virtual bool requestPost(const wchar_t* url, unsigned short port, int method);
    virtual bool requestPostMPFD(const wchar_t* url, unsigned short port);
    virtual bool requestPut(const wchar_t* url, unsigned short port);
    virtual bool requestDelete(const wchar_t* url, unsigned short port);
    // Builds the multipart body of the post arguments in a new buffer of exactly its length
    // (freeMPFD frees it) and returns that length; 0 with a null buffer when a file cannot be read
    // whole or the body would pass 4 GiB.
    virtual unsigned int allocMPFD(char** buffer, const char* boundary);
    virtual void freeMPFD(char** buffer);
    // The exact length of that body with the boundary; 0 when a file cannot be measured.
    virtual unsigned long long getMPFDLength(const char* boundary = kBoundary);

    // Every connect, write and read waits at most this long.
    virtual void setTimeout(unsigned int ms);
    virtual unsigned int getTimeout();
    // A request ends with kErrTimeout once it has taken this long in all, from the connection to
    // the last byte of the body, however steadily the server sends. 0 (as at construction) gives
    // kDeadlineTimeouts times the time-out.
    virtual void setDeadline(unsigned int ms);
    virtual unsigned int getDeadline();
    // A download whose body passes this many bytes ends with kErrTooLarge; its temporary file goes
    // and an older file stays. kDefaultDownloadLimit at construction.
    virtual void setDownloadLimit(unsigned long long bytes);
    virtual unsigned long long getDownloadLimit();

    static int getMethod(int method);
    static int getPostArgumentType(int type);

    struct tMessage;
    class tSink;

private:
    ferolArray<_tHTTPArg> headerArgs;
    ferolArray<_tHTTPArg> postArgs;
    std::unique_ptr<char[]> bodyBuffer;
    std::unique_ptr<char[]> headerBuffer;
    std::unique_ptr<tMessage> message;
    std::unique_ptr<qelByteReader> stream;
    int lastError = 0;
    kavoStr cookie;
    kavoStr responseHeader;
    kavoStr responseText;
    unsigned int responseSize = 0;
    void* progressHandle = nullptr;
    unsigned int progressValue = 1000;
    unsigned int timeoutMs = kDefaultTimeoutMs;
    unsigned int deadlineMs = 0;
    unsigned long long downloadLimit = kDefaultDownloadLimit;
    // Set when a request is sent; every wait of it ends there at the latest.
    std::chrono::steady_clock::time_point requestDeadline = std::chrono::steady_clock::time_point::max();

    // What the head of the waiting response said.
    int status = 0;
    long long contentLength = -1;
    bool chunked = false;
    int framing = 0; // how the body ends: kFramedClose, kFramedLength or kFramedChunked
    kavoStr location;
    kavoStr pendingCookie;
    bool hasPendingCookie = false;
    static constexpr int kFramedClose = 0;
    static constexpr int kFramedLength = 1;
    static constexpr int kFramedChunked = 2;

    bool fail(int code);
    // Splits the address and sends the request: true when its response is waiting to be read.
    bool startRequest(const kavoStr& url, int method, const kavoStr& server, const kavoStr* user,
                      const kavoStr* password);
    bool openConnection();
    bool readResponseHead();
    bool followRedirect();
    bool readBody(tSink& sink);
    void noteResponseFields();
};
