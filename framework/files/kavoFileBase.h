#pragma once

// kavoFileBase: a file used through the C library's buffered streams.
//
// The object keeps the result of its failing operations in an error field instead of reporting
// them otherwise: 0 for no error, the system's errno for a failed system call (EIO when the call
// left errno at 0), or one of the codes below for a call that does not fit the file's state or target.
// The field holds the latest failure until the next open, setError or resetError; successful
// calls never clear it. Separately the object remembers the first failed system call since open,
// which close reports before anything else, so that a short write early in a save can be hidden
// neither by a later call nor by resetError.
//
// Values are read and written in the machine's byte order. One thread per object.

#include <cstdio>

#include "framework/core/kavoStr.h"

// The signal object (framework/core/kavoThread.h); the file only keeps the pointers it is given.
class kavoSignal;

class kavoFileBase {
public:
    // Mode bits.
    static constexpr unsigned kRead = 0x1;      // "r"
    static constexpr unsigned kWrite = 0x2;     // "a"; with kRead "a+"
    static constexpr unsigned kCreate = 0x4;    // with kWrite: a new file, an existing one emptied ("w")
    static constexpr unsigned kExclusive = 0x8; // with kCreate: fails with EEXIST when the file exists ("x")
    static constexpr unsigned kText = 0x200;    // text mode; without it the stream mode gets "b"
    static constexpr unsigned kWriteNew = kWrite | kCreate;

    // Error codes besides errno.
    static constexpr int kErrNotOpen = 0x906075;
    static constexpr int kErrAlreadyOpen = 0x906076;
    static constexpr int kErrWrongDirection = 0x906077;
    // A save whose target is a device, a FIFO or a socket: it is never opened nor replaced.
    static constexpr int kErrNotRegularFile = 0x906078;

    // Buffer sizes of the two printf forms, in bytes and in characters; at most one unit less is
    // written.
    static constexpr int kPrintfUnits = 1024;

    // Stores the stream flag, then opens the path; the result of open becomes the error.
    kavoFileBase(const kavoStr& path, unsigned mode, bool stream);
    // The same; a null path opens nothing.
    kavoFileBase(const kavoStr* path, unsigned mode, bool stream);
    virtual ~kavoFileBase();

    kavoFileBase(const kavoFileBase&) = delete;
    kavoFileBase& operator=(const kavoFileBase&) = delete;

    // --- Opening and closing -----------------------------------------------------------------------
    // 0, or the error: kErrAlreadyOpen when open (the file stays open), EINVAL for a mode without a
    // direction or with kCreate but no kWrite, EISDIR for a folder, else the errno of fopen. Without
    // the stream flag (and no kText) only the name is stored: the file stays closed and 0 is returned.
    virtual int open(const kavoStr& path, unsigned mode, bool stream);
    // close without the hard flag, then open with the stored name and stream flag and a new mode.
    virtual int reopen(unsigned mode);
    // Flushes a file open for writing (flush with the same flag), drops the write cache, closes the
    // stream. Returns the first failed system call since open, else the error (0 when none);
    // kErrNotOpen when not open. The stream is closed whatever fails.
    virtual int close(bool hard = false);

    // --- Queries -----------------------------------------------------------------------------------
    virtual bool isOpened() const;
    virtual FILE* getHandle() const;
    virtual const kavoStr& getName();
    virtual unsigned getMode() const;
    virtual unsigned getType() const;
    virtual void setSignal(kavoSignal* readSignal, kavoSignal* writeSignal);
    // The length in bytes, bytes waiting in the write cache included; 0 with kErrNotOpen when closed.
    virtual unsigned long long size();

    // --- Reading: sizes are an item size and a count, results are bytes ------------------------------
    // The bytes read, fewer at the end of the file. A null buffer skips the bytes instead.
    virtual unsigned long long read(void* buffer, unsigned long long itemSize, unsigned long long count);
    // Item by item, waiting delayMs before each; stops at the first short item.
    virtual unsigned long long read1each(int delayMs, void* buffer, unsigned long long itemSize,
                                         unsigned long long count);

    // --- Writing -------------------------------------------------------------------------------------
    // The bytes taken: into the write cache when there is one, else straight to the stream.
    virtual unsigned long long write(const void* buffer, unsigned long long itemSize,
                                     unsigned long long count);
    // Item by item straight to the stream, waiting delayMs before each; the cache is flushed first
    // so the bytes keep their order.
    virtual unsigned long long write1each(int delayMs, const void* buffer, unsigned long long itemSize,
                                          unsigned long long count);
    virtual unsigned long long writeVal(signed char value);
    virtual unsigned long long writeVal(unsigned char value);
    virtual unsigned long long writeVal(short value);
    virtual unsigned long long writeVal(unsigned short value);
    virtual unsigned long long writeVal(int value);
    virtual unsigned long long writeVal(unsigned int value);
    virtual unsigned long long writeVal(float value);
    virtual unsigned long long writeVal(double value);
    // count bytes of the text, or all of it without the terminator when count is 0.
    virtual unsigned long long putstring(const char* text, unsigned long long count = 0);
    // The same in characters, 4 bytes each.
    virtual unsigned long long putstring(const wchar_t* text, unsigned long long count = 0);
    // Formats into kPrintfUnits units and writes at most one less (a longer text is cut); returns
    // the bytes written. An encoding error writes nothing and leaves EILSEQ.
    virtual unsigned long long printf(const char* pattern, ...) __attribute__((__format__(__printf__, 2, 3)));
    virtual unsigned long long printf(const wchar_t* pattern, ...);

    // One line without its line feed; carriage returns anywhere in it are dropped. Returns its
    // length in bytes; with a null output the bytes are only counted.
    virtual long long read1line(kavoStr* line);

    virtual unsigned long long getAsyncReadBytes(unsigned id);
    virtual unsigned long long getAsyncWrittenBytes(unsigned id);

    // Writes the cache out and, with the hard flag, the stream's buffer too. Returns the failure of
    // this call; without one 0 with the hard flag and the error field without it.
    virtual int flush(bool hard = false);
    // Writes out the bytes waiting in the current cache, then replaces it by one of the given size
    // (0: no cache). Returns true.
    virtual bool setCache(unsigned long long bytes);

    virtual int getError() const;
    virtual int setError(int code);
    virtual void resetError();

    // The direct stream write, bypassing the cache; returns the bytes written.
    virtual unsigned long long writeFile(const void* buffer, unsigned long long itemSize,
                                         unsigned long long count);
    // Writes the cached bytes to the stream and empties the cache; returns the error field.
    virtual int flushCache();

protected:
    // Stores code as the error; returns it.
    int fail(int code);
    // A failed system call: errno, or EIO when the call left it at 0, becomes the error and, when
    // it is the first since open, the failure that close reports.
    int failErrno();
    bool readable() const { return stream && (mode & kRead); }
    bool writable() const { return stream && (mode & kWrite); }
    // 0 when the file may be read (or written); else the code, already stored.
    int checkRead();
    int checkWrite();
    // The checks every transfer of count items of itemSize starts with. False when there is
    // nothing to do: the file does not fit the direction, the count is 0, the bytes exceed what a
    // stream can move (EOVERFLOW), or a write has no buffer (EINVAL). A read may have none.
    bool startTransfer(bool writing, const void* buffer, unsigned long long itemSize,
                       unsigned long long count, unsigned long long* bytes);
    // A read-write stream must be repositioned when it changes direction.
    void turnTo(bool writing);
    // A failed stream read: the error is stored and eof() reports true from then on.
    void readFailed();

    FILE* stream = nullptr;
    bool streamFlag = false;
    kavoStr name;
    unsigned mode = 0;
    unsigned type = 0;
    unsigned char* cache = nullptr;
    unsigned long long cacheSize = 0;
    unsigned long long cacheFill = 0;
    kavoSignal* signalRead = nullptr;
    kavoSignal* signalWrite = nullptr;
    int error = 0;
    int firstFailure = 0;
    // Set by a failed stream read and kept until the next open.
    bool readError = false;
    enum class tLastOp { none, read, write };
    tLastOp lastOp = tLastOp::none;

    // Writes the cache out and empties it; 0 or the code of the failure.
    int writeCache();
    // fwrite to the stream; a short write stores the failure. Returns the bytes written.
    unsigned long long putBytes(const void* buffer, unsigned long long bytes);

private:
    void dropCache();
};
