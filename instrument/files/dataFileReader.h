#pragma once

// tDataFileReader: the one way the instrument's binary data files are read. Their counts,
// sizes and texts come from outside and are trusted no further than the file reaches: the reader
// knows how many bytes are left, refuses any read, count or length that cannot fit into them,
// reverses multi-byte numbers when the file was written in the other byte order, and ends every
// fixed-size name with a zero byte.
//
// A refused read takes nothing and stores nothing; from then on every read is refused too
// (failed() tells), so a reader that goes on after a damaged field cannot take later bytes for
// something they are not.
//
//     tDataFileReader in(path);
//     if (in.getResult()) return in.getResult();      // 3: cannot be opened
//     uint32_t numItems;
//     if (!in.count(numItems, 128, sizeof(tItem))) ...  // damaged: more than the file holds

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "framework/files/kavoFile.h"
#include "instrument/files/byteSwap.h"

class tDataFileReader {
public:
    // Opens the path for reading.
    explicit tDataFileReader(const kavoStr& path);

    // 0 when the file is open, else 3 (the file cannot be accessed).
    int getResult() const { return result; }
    // The file itself, for the moves and messages that need its path.
    kavoFile& getFile() { return file; }

    // The bytes from the position to the end of the file.
    unsigned long long left() const { return remaining; }
    // True once a read was refused or the file gave fewer bytes than it claimed.
    bool failed() const { return failure; }

    void setSwap(bool reverse) { swap = reverse; }
    bool isSwapping() const { return swap; }

    // Exactly bytes bytes into out, or false and nothing.
    bool read(void* out, unsigned long long bytes);
    // At most bytes bytes, as many as are left; the number read. Never a failure by itself.
    unsigned long long readUpTo(void* out, unsigned long long bytes);
    bool skip(unsigned long long bytes);

    // One number (integer or float) in the file's byte order, reversed when swapping.
    template <class T> bool value(T& out) {
        static_assert(std::is_arithmetic_v<T>);
        T raw;
        if (!read(&raw, sizeof raw)) return false;
        out = byteSwappedIf(swap, raw);
        return true;
    }

    // count numbers, each reversed when swapping; all or nothing.
    template <class T> bool values(T* out, std::size_t count) {
        static_assert(std::is_arithmetic_v<T>);
        if (!fits(count, sizeof(T)) || !read(out, count * sizeof(T))) return false;
        if (swap) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = byteSwapped(out[i]);
        }
        return true;
    }

    // A u32 count of items that follow, each taking at least itemBytes bytes of the file: false
    // (and out 0) when it is above limit or the items cannot fit into what is left.
    bool count(uint32_t& out, uint32_t limit, unsigned long long itemBytes);

    // A fixed-size text field of size bytes; the last byte of out is forced to 0 whatever the
    // file holds there.
    bool name(char* out, std::size_t size);

private:
    bool fits(unsigned long long count, unsigned long long itemBytes);
    bool refuse();

    kavoFile file;
    int result = 0;
    unsigned long long remaining = 0;
    bool swap = false;
    bool failure = false;
};
