// Texts that cross into host buffers. The host never says how large its buffer is, so every copy
// is cut to a fixed size and always terminated.
#pragma once

#include <cstddef>

// Bytes written into a host buffer, terminating zero included.
constexpr std::size_t kVstProgramNameSize = 24; // the published program-name length
constexpr std::size_t kVstParamTextSize = 32;   // names, labels and display texts: more than the
                                                // published 8, which every host in use exceeds
constexpr std::size_t kVstEffectNameSize = 33;  // 32 characters and the zero
constexpr std::size_t kVstVendorTextSize = 65;  // 64 characters and the zero (vendor and product)

// Room the layer gives a plug-in's own text methods before cutting the result for the host, so a
// longer text is cut rather than written past a short host buffer.
constexpr std::size_t kVstTextScratchSize = 256;

// Copies at most size - 1 bytes of src and a terminating zero into dst; a null src gives the empty
// text. Nothing happens for a null dst or a size of 0. Returns the number of bytes copied.
inline std::size_t vstCopyText(char* dst, const char* src, std::size_t size) {
    if (!dst || size == 0) return 0;
    std::size_t n = 0;
    if (src)
        while (n + 1 < size && src[n] != '\0') {
            dst[n] = src[n];
            ++n;
        }
    dst[n] = '\0';
    return n;
}
