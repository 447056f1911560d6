#pragma once

// Byte images of the instrument's binary data files, built field by field, so that an image never
// depends on how a compiler lays out a record. An image is written in this machine's byte order,
// or in the other one: files of the other order arrive from other machines, and the tests check
// that they read the same.

#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

using tByteImage = std::vector<unsigned char>;

enum class tByteOrder {
    machine,  // this machine's order and its mark ('L')
    reversed, // every multi-byte field reversed, the other mark ('B')
};

// Appends fields to an image in one byte order.
class tByteWriter {
public:
    tByteWriter(tByteImage& image, tByteOrder order) : image(image), order(order) {}

    template <typename T> void put(T value) {
        static_assert(std::is_arithmetic_v<T>);
        unsigned char bytes[sizeof(T)];
        const T ordered = byteSwappedIf(order == tByteOrder::reversed, value);
        std::memcpy(bytes, &ordered, sizeof(T));
        image.insert(image.end(), bytes, bytes + sizeof(T));
    }
    // count numbers one after another, as put() would put each.
    template <typename T> void putArray(const T* values, std::size_t count) {
        static_assert(std::is_arithmetic_v<T>);
        if (order == tByteOrder::reversed) {
            for (std::size_t i = 0; i < count; ++i)
                put(values[i]);
            return;
        }
        // In this machine's order the bytes go over as they are, which keeps a bank of a megabyte
        // quick to build.
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        image.insert(image.end(), bytes, bytes + count * sizeof(T));
    }
    // A text field of `size` bytes: the text up to its first zero byte, cut to size - 1 bytes,
    // then zeros.
    void putText(std::string_view text, std::size_t size) {
        const std::size_t used = std::min(text.substr(0, text.find('\0')).size(), size - 1);
        image.insert(image.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
        image.insert(image.end(), size - used, 0);
    }
    // The bank header: identification text, the mark of the order, the version.
    void putBankHeader(tDataKind kind, uint32_t version) {
        const char* const id = dataFileIdent(kind);
        image.insert(image.end(), id, id + dataIdentSize);
        constexpr char otherEndianMark = machineEndianMark == 'L' ? 'B' : 'L';
        image.push_back(order == tByteOrder::machine ? machineEndianMark : otherEndianMark);
        put<uint32_t>(version);
    }

private:
    tByteImage& image;
    tByteOrder order;
};
