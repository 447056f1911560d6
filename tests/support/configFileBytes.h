#pragma once

// Configuration files built by hand in either byte order, so that the tests of the reader never
// use the code under test to make their fixtures.

#include <cstdint>
#include <cstring>
#include <string>

inline std::string leOrBe(uint32_t value, bool bigEndian) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (bigEndian ? 8 * (3 - i) : 8 * i)) & 0xFF);
    return bytes;
}

// The 40-byte identification field of the configuration file; byte 39 as given.
inline std::string configIdentField(char byte39 = '\0') {
    std::string text = "QUELLAN -Ondrix    -Configuration";
    text.resize(37, ' ');
    text += '\x1A';
    text += '\0';
    text += byte39;
    return text;
}

// A payload of configSize bytes laid out as the record, all zero until set.
struct tPayload {
    std::string bytes = std::string(456, '\0');
    bool bigEndian = false;

    tPayload& u8(std::size_t offset, uint8_t value) {
        bytes[offset] = static_cast<char>(value);
        return *this;
    }
    tPayload& u32(std::size_t offset, uint32_t value) {
        bytes.replace(offset, 4, leOrBe(value, bigEndian));
        return *this;
    }
    tPayload& text(std::size_t offset, const std::string& value) {
        bytes.replace(offset, value.size(), value);
        return *this;
    }
    // The payload of the old layout: offset 7 left out.
    std::string oldLayout() const { return bytes.substr(0, 7) + bytes.substr(8); }
};

// The whole file: identification field, version, size, payload.
inline std::string configFile(uint32_t version, uint32_t size, const std::string& payload, bool bigEndian,
                              char byte39 = '\0') {
    return configIdentField(byte39) + leOrBe(version, bigEndian) + leOrBe(size, bigEndian) + payload;
}
