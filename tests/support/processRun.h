#pragma once

// Runs the project's command-line programs as a user does, in a separate process, and reads back
// the WAV files they write: for the tests of the command-line host and the end-to-end render.

#include <cstdint>
#include <string>
#include <vector>

struct tProcessRun {
    int status = -1; // the exit status; 128 + the signal's number when a signal ended it
    std::string out, err;
};

// Runs args[0] with the arguments after it in folder, with the test's environment, no standard
// input, and standard output and error captured (through "stdout.txt" and "stderr.txt" there).
tProcessRun runProcess(const std::vector<std::string>& args, const std::string& folder);

// A 32-bit float WAV file as read; all fields 0 and no samples when it cannot be read.
struct tWavFile {
    int channels = 0, rate = 0;
    int64_t frames = 0;
    std::vector<float> samples; // interleaved

    float at(int64_t frame, int channel) const {
        return samples[static_cast<std::size_t>(frame * channels + channel)];
    }
    // One channel of the file.
    std::vector<float> channel(int c) const;
};
tWavFile readWavFile(const std::string& path);
