#pragma once

// Byte reversal of the numbers in data files written on a machine of the other byte order.
// Texts and single bytes are never reversed; every wider number is, element by element.

#include <bit>
#include <cstdint>
#include <type_traits>

inline constexpr uint16_t byteSwap16(uint16_t value) {
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

inline constexpr uint32_t byteSwap32(uint32_t value) {
    return ((value & 0xFF000000u) >> 24) | ((value & 0x00FF0000u) >> 8) | ((value & 0x0000FF00u) << 8) |
           ((value & 0x000000FFu) << 24);
}

inline constexpr uint64_t byteSwap64(uint64_t value) {
    return (static_cast<uint64_t>(byteSwap32(static_cast<uint32_t>(value))) << 32) |
           byteSwap32(static_cast<uint32_t>(value >> 32));
}

// The value with its bytes in reverse order; for any integer or floating type of 1, 2, 4 or 8
// bytes (one byte comes back unchanged). A float is reversed as its bit pattern, so a pattern
// that is not a number on this machine survives the trip.
template <class T> constexpr T byteSwapped(T value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    if constexpr (sizeof(T) == 1) {
        return value;
    } else if constexpr (sizeof(T) == 2) {
        return std::bit_cast<T>(byteSwap16(std::bit_cast<uint16_t>(value)));
    } else if constexpr (sizeof(T) == 4) {
        return std::bit_cast<T>(byteSwap32(std::bit_cast<uint32_t>(value)));
    } else {
        static_assert(sizeof(T) == 8);
        return std::bit_cast<T>(byteSwap64(std::bit_cast<uint64_t>(value)));
    }
}

// Reverses value when swap is set.
template <class T> constexpr T byteSwappedIf(bool swap, T value) {
    return swap ? byteSwapped(value) : value;
}
