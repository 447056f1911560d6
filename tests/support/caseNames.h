#pragma once

// Readable names for the cases of parameterised tests. A case's description becomes its test name
// (letters and digits kept, every other run of characters one underscore), so ctest and a failure
// say which case it is rather than a number.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string testNameOf(const std::string& text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "unnamed" : name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that carry a `name` text.
struct tCaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};
