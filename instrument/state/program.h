#pragma once

// The instrument's whole stored state, which is also the host chunk: a packed record whose
// parameter values (one 32-bit float per parameter index) start at byte 29. The values are
// reached through memcpy, since they sit at odd addresses.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct tProgram {
    static constexpr int numParams = 28641;
    static constexpr std::size_t paramOffset = 29;
    static constexpr std::size_t size = 115236;

    float paramValue(int index) const {
        float value;
        std::memcpy(&value, bytes + paramOffset + 4 * static_cast<std::size_t>(index), sizeof value);
        return value;
    }
    void setParamValue(int index, float value) {
        std::memcpy(bytes + paramOffset + 4 * static_cast<std::size_t>(index), &value, sizeof value);
    }

    uint8_t bytes[size];
};
static_assert(sizeof(tProgram) == tProgram::size && alignof(tProgram) == 1);
// The channel records, tempo, editor selections and tuning scale follow the values.
static_assert(tProgram::paramOffset + 4 * tProgram::numParams == 114593);
