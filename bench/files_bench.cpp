// Cost of reading a key-value file of outside data, as a skin's "colors.txt" is read: the largest
// file the reader takes, of distinct keys, and a file of 200,000 keys, which it refuses. Both stay
// far below a second; a reader that searched its list for every line took minutes for the second.

#include "framework/files/kavoFileCFG.h"
#include "tests/support/tempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

tTempFolder& folder() {
    static tTempFolder temp;
    return temp;
}

// A file of "key<i> = <8 hex digits>" lines, as many as fit the byte limit, or `keys` of them.
std::string writeKeys(const char* name, int keys, unsigned long long limit) {
    std::string text;
    char line[40];
    for (int i = 0; i < keys; ++i) {
        const int length = std::snprintf(line, sizeof line, "key%d = %08X\n", i, static_cast<unsigned>(i));
        if (text.size() + static_cast<std::size_t>(length) > limit) break;
        text.append(line, static_cast<std::size_t>(length));
    }
    const std::string path = folder().file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void load(benchmark::State& state, const std::string& path, bool taken) {
    int pairs = 0;
    for (auto _ : state) {
        kavoFileCFG file(path.c_str(), kavoFile::kRead | kavoFile::kText);
        if (file.load() != taken) std::abort();
        kavoStr value;
        pairs = file.getValue("key0", &value) ? 1 : 0;
        benchmark::DoNotOptimize(pairs);
    }
}

void BM_KeyValueLargestTakenFile(benchmark::State& state) {
    static const std::string path = writeKeys("largest.txt", 1 << 30, kavoFileCFG::kMaxFileBytes);
    load(state, path, true);
}
BENCHMARK(BM_KeyValueLargestTakenFile)->Unit(benchmark::kMillisecond);

void BM_KeyValue200000KeysRefused(benchmark::State& state) {
    static const std::string path = writeKeys("200000.txt", 200000, ~0ull);
    load(state, path, false);
}
BENCHMARK(BM_KeyValue200000KeysRefused)->Unit(benchmark::kMillisecond);

} // namespace
