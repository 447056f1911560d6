/*
 * Implements the bounded reader: the constructor takes the file's size as the byte budget, read
 * subtracts from it, and readUpTo, skip, name and the header's value templates all pass through
 * read. count and values first ask fits whether the items can fit.
 */
#include "instrument/files/dataFileReader.h"

#include <cstring>

#include "instrument/files/dataFileHeader.h"

tDataFileReader::tDataFileReader(const kavoStr& path) : file(path, kavoFileBase::kRead) {
    if (file.getError() || !file.isOpened()) {
        result = fileNotAccessible;
        failure = true;
        return;
    }
    // If the size cannot be taken, the budget stays 0 and failure is set, so every later read is
    // refused.
    remaining = file.size();
    if (file.getError()) {
        result = fileNotAccessible;
        failure = true;
        remaining = 0;
    }
}

bool tDataFileReader::refuse() {
    failure = true;
    return false;
}

// With 100 bytes left and 8-byte items, 100 / 8 = 12, so a count of 13 is refused. An itemBytes of
// 0 lets any count pass.
bool tDataFileReader::fits(unsigned long long count, unsigned long long itemBytes) {
    if (failure) return false;
    // Written as a division so that a huge count cannot wrap the product.
    if (itemBytes && count > remaining / itemBytes) return refuse();
    return true;
}

bool tDataFileReader::read(void* out, unsigned long long bytes) {
    if (failure || bytes > remaining) return refuse();
    // The size check above is done first, so a zero-length read succeeds only while the reader has
    // not failed.
    if (bytes == 0) return true;
    const unsigned long long got = file.read(out, 1, bytes);
    if (got != bytes) {
        // The file shrank under us or could not be read: nothing of it is trusted any more.
        remaining = 0;
        return refuse();
    }
    remaining -= bytes;
    return true;
}

unsigned long long tDataFileReader::readUpTo(void* out, unsigned long long bytes) {
    if (failure) return 0;
    // With nothing left this reads 0 bytes and returns 0 without setting failure.
    if (bytes > remaining) bytes = remaining;
    return read(out, bytes) ? bytes : 0;
}

bool tDataFileReader::skip(unsigned long long bytes) {
    return read(nullptr, bytes);
}

bool tDataFileReader::count(uint32_t& out, uint32_t limit, unsigned long long itemBytes) {
    out = 0;
    uint32_t number = 0;
    if (!value(number)) return false;
    // A failed value has already set failure; a number above limit is refused before its bytes are
    // checked.
    if (number > limit || !fits(number, itemBytes)) return refuse();
    out = number;
    return true;
}

bool tDataFileReader::name(char* out, std::size_t size) {
    if (size == 0) return true;
    if (!read(out, size)) return false;
    out[size - 1] = '\0';
    return true;
}
