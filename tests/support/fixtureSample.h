#pragma once

// A sample laid out as the bank loader lays it out: the first frame copied in front, the frames,
// then the elements at the loop start and after it. The vector has exactly that size, so the
// sanitizer build catches any read outside.

#include "instrument/files/sampleList.h"

#include <cstdint>
#include <vector>

struct tFixtureSample {
    tFixtureSample(std::vector<int16_t> frames, int32_t loopStart) {
        const auto count = static_cast<int32_t>(frames.size());
        data.push_back(frames.empty() ? int16_t{0} : frames[0]);
        data.insert(data.end(), frames.begin(), frames.end());
        data.push_back(data[static_cast<size_t>(loopStart)]);
        data.push_back(data[static_cast<size_t>(loopStart) + 1]);
        sample.rate = 44100;
        sample.loopStart = loopStart;
        sample.numFrames = count;
        sample.data = data.data();
    }
    std::vector<int16_t> data;
    tSample sample{};
};
