#pragma once

// The lines of a text read whole, as the file's line reader gives them: the bytes up to each line
// feed or the end, with carriage returns dropped anywhere in the line. An empty last piece after a
// final line feed is no line.

#include <cstddef>
#include <string>
#include <string_view>

// Calls take(line) with each line in order; stops early when take returns false.
template <class Take> void kavoForEachLine(std::string_view text, Take&& take) {
    std::string line;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line.clear();
        for (std::size_t i = start; i < end; ++i)
            if (text[i] != '\r') line.push_back(text[i]);
        start = end + 1;
        if (!take(std::string_view(line))) return;
    }
}

// Whether a line holds more than bound bytes.
inline bool kavoHasLineLongerThan(std::string_view text, std::size_t bound) {
    bool longer = false;
    kavoForEachLine(text, [&](std::string_view line) {
        longer = line.size() > bound;
        return !longer;
    });
    return longer;
}
