#pragma once

// Where the HTTP client reads a response from: a connected socket, or bytes in memory (the tests
// and the fuzz target hand a response over without a network). qelByteReader puts a small buffer
// in front of a source and reads it by lines and by counts, every line bounded by its caller.

#include <chrono>
#include <memory>

using qelClock = std::chrono::steady_clock;

// How long the next wait of a request may last in milliseconds: the time-out, cut short by the
// request's deadline; -1 once the deadline has passed.
int qelWaitMs(unsigned int timeoutMs, qelClock::time_point deadline);

class qelByteSource {
public:
    virtual ~qelByteSource() = default;
    // Up to cap bytes into buffer: the count read (at least 1), 0 at the end of the data, -1 when
    // reading failed (error() says why).
    virtual long read(char* buffer, unsigned long cap) = 0;
    // The cause of the last failed read: a system error number or one of the client's own codes.
    virtual int error() const = 0;
};

// Bytes the caller keeps alive while the source is read.
class qelMemorySource : public qelByteSource {
public:
    qelMemorySource(const char* bytes, unsigned long size);
    long read(char* buffer, unsigned long cap) override;
    int error() const override { return 0; }

private:
    const char* bytes;
    unsigned long size;
    unsigned long at = 0;
};

// A connected socket that the source owns and closes. Every read waits at most the time-out, and
// none goes past the deadline: a server that sends a byte now and then cannot hold a request for
// ever. Running out of either is a failure with the client's time-out code.
class qelSocketSource : public qelByteSource {
public:
    qelSocketSource(int socket, unsigned int timeoutMs, int timeoutCode,
                    qelClock::time_point deadline = qelClock::time_point::max());
    ~qelSocketSource() override;
    qelSocketSource(const qelSocketSource&) = delete;
    qelSocketSource& operator=(const qelSocketSource&) = delete;

    long read(char* buffer, unsigned long cap) override;
    int error() const override { return failure; }
    int handle() const { return socket; }

private:
    int socket;
    unsigned int timeoutMs;
    int timeoutCode;
    qelClock::time_point deadline;
    int failure = 0;
};

class qelByteReader {
public:
    static constexpr unsigned int kPieceBytes = 16384;

    explicit qelByteReader(std::unique_ptr<qelByteSource> source);

    // One line without its line feed (and a carriage return before it) into out, terminated:
    // 1 with its length, 0 when the data ended before the line's first byte, -1 when the line does
    // not end within cap - 1 bytes, the data ends inside it, or reading failed.
    int readLine(char* out, unsigned int cap, unsigned int& length);
    // Up to cap bytes, at most one piece: the count, 0 at the end, -1 when reading failed.
    long readSome(char* out, unsigned int cap);
    // The cause of the last failed read (0 when the data merely ended).
    int error() const { return source->error(); }
    qelByteSource& getSource() { return *source; }

private:
    std::unique_ptr<qelByteSource> source;
    std::unique_ptr<char[]> buffer;
    unsigned int begin = 0;
    unsigned int end = 0;
    bool failed = false;

    // Refills an empty buffer: true when bytes are waiting.
    bool fill();
};
