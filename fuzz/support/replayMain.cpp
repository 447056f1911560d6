// Replays saved inputs through a fuzz target without the fuzzer: the same target file linked with
// this main runs in the ordinary sanitizer build, so every test run hands the seeds and the inputs
// of past findings to the readers again.
//
//   <program> <target> [--seeds FOLDER] [--regressions FOLDER] ...
//
// Every input must reach the reader (the target notes whether it accepted or refused it), and the
// reader must accept at least one seed: a harness that returns early cannot pass.
#include "fuzz/support/fuzzProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One input in a buffer of exactly its size, so that a read past its end meets the sanitizer.
bool replay(const fs::path& file, const char* target) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "%s: cannot read %s\n", target, file.c_str());
        return false;
    }
    const std::size_t size = bytes.size();
    std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
    // An empty input is an input too (libFuzzer starts with one); it has no bytes to copy.
    if (size > 0) std::memcpy(data.get(), bytes.data(), size);

    const fuzz::tVerdicts before = fuzz::verdicts();
    LLVMFuzzerTestOneInput(data.get(), size);
    const fuzz::tVerdicts after = fuzz::verdicts();
    const long long noted = (after.accepted - before.accepted) + (after.refused - before.refused);
    if (noted != 1) {
        std::fprintf(stderr, "%s: %s gave %lld verdicts of the reader, not 1\n", target, file.c_str(), noted);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s TARGET [--seeds FOLDER] [--regressions FOLDER] ...\n", argv[0]);
        return 2;
    }
    const char* const target = argv[1];
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    bool ok = true;
    for (int i = 2; i + 1 < argc; i += 2) {
        const bool seeds = std::strcmp(argv[i], "--seeds") == 0;
        if (!seeds && std::strcmp(argv[i], "--regressions") != 0) {
            std::fprintf(stderr, "%s: unknown option %s\n", target, argv[i]);
            return 2;
        }
        const std::vector<fs::path> files = inputsOf(argv[i + 1]);
        const fuzz::tVerdicts before = fuzz::verdicts();
        for (const fs::path& file : files)
            ok = replay(file, target) && ok;
        const fuzz::tVerdicts after = fuzz::verdicts();
        const long long accepted = after.accepted - before.accepted;
        const long long refused = after.refused - before.refused;
        std::printf("%s %s: %zu inputs, %lld accepted, %lld refused\n", target,
                    seeds ? "seeds" : "regressions", files.size(), accepted, refused);
        if (seeds && accepted == 0) {
            std::fprintf(stderr, "%s: no seed in %s reaches the reader and is accepted\n", target,
                         argv[i + 1]);
            ok = false;
        }
    }
    std::printf("%s: %s\n", target, ok ? "every input replayed" : "FAILED");
    return ok ? 0 : 1;
}
