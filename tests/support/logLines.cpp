/*
 * Registers a sink that appends each line under the mutex the readers share, and gives the
 * previous sink back on destruction.
 */
#include "tests/support/logLines.h"

tLogLines::tLogLines() {
    previous = _logSetSink([this](const char* line) {
        std::lock_guard guard(lock);
        recorded.emplace_back(line);
    });
}

tLogLines::~tLogLines() {
    _logSetSink(previous);
}

std::vector<std::string> tLogLines::lines() const {
    std::lock_guard guard(lock);
    return recorded;
}

int tLogLines::count(const std::string& text) const {
    std::lock_guard guard(lock);
    int n = 0;
    // A line counts once, however often the text appears in it.
    for (const std::string& line : recorded)
        n += line.find(text) != std::string::npos;
    return n;
}

void tLogLines::clear() {
    std::lock_guard guard(lock);
    recorded.clear();
}
