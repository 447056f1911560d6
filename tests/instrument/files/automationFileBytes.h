#pragma once

// Controller map files built byte by byte in either byte order, so that the tests of the reader
// never use the code under test to make their fixtures.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The tables in file order: global, channel, sequencer, melody row, drum row, control.
inline constexpr int atmTableSizes[6] = {17, 20, 661, 1108, 1108, 3};
inline constexpr int atmGL = 0, atmCH = 1, atmSQ = 2, atmMelody = 3, atmDrum = 4, atmCT = 5;

struct tAtmEntry {
    uint8_t state = 0;
    uint16_t code = 0;
    float minimum = 0.0f;
    float maximum = 1.0f;
    uint8_t reversed = 0;
};

struct tAtmFile {
    uint32_t version = 0x01010200;
    bool bigEndian = false;
    // Every table whole and all 128 host parameters, as the writer writes them.
    std::vector<tAtmEntry> tables[6] = {
        std::vector<tAtmEntry>(17),   std::vector<tAtmEntry>(20),   std::vector<tAtmEntry>(661),
        std::vector<tAtmEntry>(1108), std::vector<tAtmEntry>(1108), std::vector<tAtmEntry>(3),
    };
    std::vector<int32_t> hosts = std::vector<int32_t>(128);
    // Counts written in place of the number of entries that follow.
    std::optional<int32_t> countOverride[6];
    std::optional<int32_t> hostCountOverride;

    std::string bytes() const {
        std::string out = identField();
        number(out, version);
        for (int t = 0; t < 6; ++t) {
            number(out,
                   static_cast<uint32_t>(countOverride[t].value_or(static_cast<int32_t>(tables[t].size()))));
            for (const tAtmEntry& e : tables[t]) {
                out += static_cast<char>(e.state);
                number(out, e.code);
                number(out, std::bit_cast<uint32_t>(e.minimum));
                number(out, std::bit_cast<uint32_t>(e.maximum));
                out += static_cast<char>(e.reversed);
            }
        }
        number(out, static_cast<uint32_t>(hostCountOverride.value_or(static_cast<int32_t>(hosts.size()))));
        for (const int32_t entry : hosts)
            number(out, static_cast<uint32_t>(entry));
        return out;
    }

    // Where table t begins (its count), and where the host count begins (t = 6), in a file whose
    // tables are all whole.
    static std::size_t tableOffset(int t) {
        std::size_t at = 44;
        for (int i = 0; i < t; ++i)
            at += 4 + 12 * static_cast<std::size_t>(atmTableSizes[i]);
        return at;
    }

    static std::string identField() {
        std::string text = "QUELLAN -Ondrix    -Automation";
        text.resize(37, ' ');
        text += '\x1A';
        text += '\0';
        text += '\0';
        return text;
    }

private:
    template <class T> void number(std::string& out, T value) const {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const std::size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
            out += static_cast<char>((value >> shift) & 0xFF);
        }
    }
};
