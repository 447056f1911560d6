#pragma once

// Collects every log line (each with its line feed) while the object lives, instead of printing
// them; the sink before comes back afterwards. Lines may arrive from any thread. One object at a
// time.

#include "framework/core/kavoLog.h"

#include <mutex>
#include <string>
#include <vector>

class tLogLines {
public:
    tLogLines();
    ~tLogLines();
    tLogLines(const tLogLines&) = delete;
    tLogLines& operator=(const tLogLines&) = delete;

    std::vector<std::string> lines() const;
    // How many lines hold the text.
    int count(const std::string& text) const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<std::string> recorded;
    kavoLogSink previous;
};
