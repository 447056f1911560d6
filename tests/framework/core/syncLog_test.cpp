#include "framework/core/kavoLog.h"
#include "framework/core/kavoSyncCritical.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Runs fn on another thread and returns its result, so that ownership of a region is tested
// from a thread that does not hold it.
template <typename Fn> auto onOtherThread(Fn fn) {
    decltype(fn()) result{};
    std::thread([&] { result = fn(); }).join();
    return result;
}

TEST(SyncCritical, RecursiveHoldKeepsOthersOutUntilTheLastLeave) {
    kavoSyncCritical region;
    EXPECT_EQ(region.enter(), 0);
    EXPECT_EQ(region.enter(), 0); // the holder enters again without blocking
    EXPECT_TRUE(region.tryEnter());
    EXPECT_EQ(region.leave(), 0);
    EXPECT_EQ(region.leave(), 0);

    // Still held once: another thread is refused at once.
    EXPECT_FALSE(onOtherThread([&] { return region.tryEnter(); }));

    EXPECT_EQ(region.leave(), 0);
    EXPECT_TRUE(onOtherThread([&] {
        const bool got = region.tryEnter();
        if (got) region.leave();
        return got;
    }));
}

TEST(SyncCritical, WaitingThreadGetsTheRegionAfterTheHolderLeaves) {
    kavoSyncCritical region;
    std::atomic<bool> entered{false};
    region.enter();
    std::thread waiter([&] {
        region.enter();
        entered = true;
        region.leave();
    });
    EXPECT_FALSE(entered.load());
    region.leave();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

// A holder that leaves and enters again at once, as a render thread does block after block, queues
// behind the thread that was waiting: the waiter has been in and out before the holder is back.
TEST(SyncCritical, AHolderThatEntersAgainAtOnceQueuesBehindTheWaiter) {
    kavoSyncCritical region;
    std::atomic<bool> asking{false};
    std::atomic<bool> waiterWasIn{false};
    region.enter();
    region.enter(); // held twice: only the last leave lets the waiter in
    std::thread waiter([&] {
        asking = true;
        region.enter();
        waiterWasIn = true;
        region.leave();
    });
    while (!asking)
        std::this_thread::yield();
    // Long enough for the waiter to be queued on the region.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    region.leave();
    EXPECT_FALSE(waiterWasIn.load());
    region.leave();
    region.enter();
    EXPECT_TRUE(waiterWasIn.load());
    region.leave();
    waiter.join();
}

// The clock the stamps come from (the coarse clock of time() may lag behind it).
std::time_t secondsNow() {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

// Captures every line, a temporary log file and a pinned time zone (3 hours east of UTC, no
// daylight saving), and restores the process-wide log state afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrix-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        logPath = folder / "ondrix.log";

        if (const char* tz = std::getenv("TZ")) savedTZ = tz;
        setenv("TZ", "XYZ-3", 1);
        tzset();

        previousSink = _logSetSink([this](const char* line) { lines.emplace_back(line); });
    }

    void TearDown() override {
        __logEnd();
        _logSetSink(previousSink);
        if (savedTZ) {
            setenv("TZ", savedTZ->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        std::filesystem::remove_all(folder);
    }

    void setLogFile() {
        kavoStr path(logPath.c_str());
        EXPECT_TRUE(__logBegin(&path));
    }

    std::vector<std::string> fileLines() const {
        std::vector<std::string> result;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);)
            result.push_back(line + "\n");
        return result;
    }

    // The stamp of a file line written between the two moments, in the pinned zone.
    static std::set<std::string> stampsBetween(std::time_t from, std::time_t to) {
        std::set<std::string> stamps;
        for (std::time_t t = from; t <= to; ++t) {
            std::time_t local = t + 3 * 3600;
            std::tm parts{};
            gmtime_r(&local, &parts);
            char text[32];
            std::strftime(text, sizeof text, "[%Y/%m/%d %H:%M:%S] ", &parts);
            stamps.insert(text);
        }
        return stamps;
    }

    // Splits a stamped line into stamp and rest; checks the stamp was taken in the window.
    static std::string withoutStamp(const std::string& line, std::time_t from, std::time_t to) {
        if (line.size() < 22) return "<no stamp> " + line;
        const std::string stamp = line.substr(0, 22);
        if (!stampsBetween(from, to).count(stamp)) return "<bad stamp " + stamp + "> " + line;
        return line.substr(22);
    }

    std::filesystem::path folder;
    std::filesystem::path logPath;
    std::optional<std::string> savedTZ;
    kavoLogSink previousSink;
    std::vector<std::string> lines;
};

TEST_F(LogTest, LineShapeByLevelFileFlagAndLogFile) {
    // The format is passed through a variable: an empty literal would not compile cleanly.
    struct Case {
        int level;
        bool toFile;
        bool fileSet;
        const char* format;
        const char* sinkLine; // null: nothing written
        bool stampedOnBoth;   // the line also reaches the file, with a stamp
    };
    const Case cases[] = {
        {6, true, true, "msg", nullptr, false},
        {8, false, false, "msg", nullptr, false},
        {3, true, true, "", nullptr, false},
        {-1, true, true, "msg", nullptr, false},
        {4, true, false, "msg", "[ERROR] msg\n", false},
        {0, false, false, "msg", "? msg\n", false},
        {2, false, false, "msg", "msg\n", false},
        {5, false, false, "msg", "[!!!FATAL!!!] msg\n", false},
        {1, false, true, "msg", "- msg\n", false},
        {3, true, true, "msg", "(warning) msg\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " format \"" << c.format << "\"");
        lines.clear();
        std::filesystem::remove(logPath);
        if (c.fileSet) {
            setLogFile();
        } else {
            __logEnd();
        }

        const std::time_t before = secondsNow();
        __log(c.level, c.toFile, c.format);
        const std::time_t after = secondsNow();

        const std::vector<std::string> inFile = fileLines();
        if (!c.sinkLine) {
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(inFile.empty());
        } else if (c.stampedOnBoth) {
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_EQ(inFile.size(), 1u);
            EXPECT_EQ(withoutStamp(lines[0], before, after), c.sinkLine);
            EXPECT_EQ(inFile[0], lines[0]);
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.sinkLine);
            EXPECT_TRUE(inFile.empty());
        }
    }

    lines.clear();
    { kavoTraceFunc trace("fn", "%d", 1); }
    EXPECT_TRUE(lines.empty());
}

TEST_F(LogTest, EndStopsFileOutputAndNullBeginKeepsThePath) {
    setLogFile();
    EXPECT_TRUE(__logBegin(nullptr));
    EXPECT_STREQ(logFname().c(), logPath.c_str());
    __log(3, true, "one");
    ASSERT_EQ(fileLines().size(), 1u);

    __logEnd();
    EXPECT_STREQ(logFname().c(), "");
    EXPECT_EQ(logString(), nullptr);

    lines.clear();
    __log(3, true, "two");
    EXPECT_EQ(fileLines().size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "(warning) two\n"); // no file, so no stamp
    EXPECT_NE(logString(), nullptr);
}

// A log file that cannot be opened, or is no regular file, is skipped: a FIFO in its place would
// otherwise block the first line (and the host's start) for ever.
TEST_F(LogTest, UnwritableLogFileStillReachesTheSink) {
    std::filesystem::create_directory(folder / "folder.log");
    ASSERT_EQ(mkfifo((folder / "fifo.log").c_str(), 0600), 0);
    for (const char* name : {"missing/ondrix.log", "folder.log", "fifo.log"}) {
        SCOPED_TRACE(name);
        lines.clear();
        kavoStr path((folder / name).c_str());
        __logBegin(&path);
        __log(4, true, "%s", "msg");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(22), "[ERROR] msg\n");
    }
}

TEST_F(LogTest, LongMessageGrowsTheBufferAndStaysWhole) {
    const unsigned long long before = logStringLen();
    const std::string head(2500, 'a');
    const std::string tail(2496, 'b');
    __log(1, false, "%s%04d%s", head.c_str(), 42, tail.c_str());

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "- " + head + "0042" + tail + "\n");
    EXPECT_EQ(logStringLen(), std::max(before, 8192ull));
}

TEST_F(LogTest, MessageBeyondOneMebibyteIsReplaced) {
    setLogFile();
    const std::string huge(0x100000 + 1, 'x');
    const std::time_t before = secondsNow();
    __log(3, true, "%s", huge.c_str());
    const std::time_t after = secondsNow();

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(withoutStamp(lines[0], before, after), "(warning) LOG: too long data\n");
    EXPECT_EQ(logStringLen(), 0x100000u);
    EXPECT_EQ(fileLines(), lines);
}

TEST_F(LogTest, EncodingErrorEndsAtOnceWithoutGrowing) {
    // Hosts run in the "C" locale, where a wide argument outside ASCII cannot be converted.
    const unsigned long long before = logStringLen();
    __log(4, false, "%ls", L"caf\u00e9");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[ERROR] LOG: too long data\n");
    EXPECT_EQ(logStringLen(), before);
}

TEST_F(LogTest, LinesFromManyThreadsNeverInterleave) {
    setLogFile();
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::time_t before = secondsNow();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                __log(3, true, "thread %d line %d %s", t, i, "end");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::time_t after = secondsNow();

    EXPECT_EQ(lines.size(), size_t(kThreads * kLines));
    const std::vector<std::string> inFile = fileLines();
    ASSERT_EQ(inFile.size(), size_t(kThreads * kLines));
    std::set<std::string> seen;
    for (const std::string& line : inFile) {
        const std::string rest = withoutStamp(line, before, after);
        int t = -1, i = -1;
        char end[8] = {};
        ASSERT_EQ(std::sscanf(rest.c_str(), "(warning) thread %d line %d %3s\n", &t, &i, end), 3) << line;
        EXPECT_EQ(rest, "(warning) thread " + std::to_string(t) + " line " + std::to_string(i) + " end\n");
        seen.insert(rest);
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
}

} // namespace
