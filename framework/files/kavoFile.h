#pragma once

// kavoFile: a disk file. It opens at construction, creates the missing parent folders of a new
// file, keeps its position and can seek. Every data file of the system is read and written
// through it.

#include "framework/files/kavoFileBase.h"

#include <string>

class kavoFile : public kavoFileBase {
public:
    // Any other value counts from the current position.
    enum tSeekBase : int { seekStart = 0, seekCurrent = 1, seekEnd = 2 };

    // Opens the path; the result becomes the error (test getError() after construction).
    kavoFile(const kavoStr& path, unsigned mode, bool stream = true);
    // The same; a null path opens nothing.
    kavoFile(const kavoStr* path, unsigned mode, bool stream = true);

    // For a new file (kWrite and kCreate) first makes the folder with its parents; after opening the
    // file is rewound to its start (in append mode writes still go to the end).
    int open(const kavoStr& path, unsigned mode, bool stream) override;
    // The position moves by the bytes read; a null buffer skips them.
    unsigned long long read(void* buffer, unsigned long long itemSize, unsigned long long count) override;
    // The position moves by the bytes taken.
    unsigned long long write(const void* buffer, unsigned long long itemSize,
                             unsigned long long count) override;

    // Writes the cache out, moves the stream and returns the new position; a failed move stores
    // its errno and leaves the position. 0 with kErrNotOpen when closed.
    virtual unsigned long long seek(long long offset, tSeekBase base);
    virtual unsigned long long rewind();
    // The stream's offset plus the bytes waiting in the write cache.
    virtual unsigned long long pos();
    // Reads from the position to the end of the file in one pass, for the readers of small text
    // files of outside data: true with the bytes in out. False with EFBIG, having read no more than
    // limit + 1 bytes, when more than limit bytes follow; the size the file claims is not trusted.
    // A failed read ends the bytes there, with its error stored.
    bool readAtMost(std::string* out, unsigned long long limit);
    // True once a read met the end of the file or failed; false for a file not open for reading;
    // true with kErrNotOpen for a closed file.
    virtual bool eof();

protected:
    unsigned long long position = 0;
};
