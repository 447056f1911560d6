// The command-line host as a user runs it: a separate process rendering the test synthesizer.
#include "tests/support/InProcessHost.h"
#include "tests/support/processRun.h"
#include "tests/support/saveTargets.h"
#include "tests/support/smfWriter.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "framework/files/kavoFileBase.h"

namespace {

namespace fs = std::filesystem;

using HostRun = tProcessRun;
using Wav = tWavFile;

// The host runs in the test's temporary folder, with every folder root of the environment it
// inherits pointing inside it.
class CommandLineHostTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (folder / name).string(); }

    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs the host with its output captured, in the test's folder.
    HostRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), ONDRIX_HOST_PATH);
        return runProcess(args, folder.string());
    }

    Wav readWav(const std::string& name) const { return readWavFile(path(name)); }

    tTempFolder temp;
    const fs::path folder{temp.path()};
};

// The first frame louder than `floor`; -1 for none.
sf_count_t firstSounding(const Wav& wav, int channel, float floor = 0.0f) {
    for (sf_count_t i = 0; i < wav.frames; ++i)
        if (std::fabs(wav.at(i, channel)) > floor) return i;
    return -1;
}

sf_count_t lastSounding(const Wav& wav, int channel) {
    for (sf_count_t i = wav.frames - 1; i >= 0; --i)
        if (wav.at(i, channel) != 0.0f) return i;
    return -1;
}

TEST_F(CommandLineHostTest, RendersAMidiFileIntoOneWavFilePerOutputPair) {
    // 120 quarters a minute for two beats, then 60: a note from beat 2 (1 s) to beat 3 (2 s).
    const Bytes conductor = track(tempoEvent(192, 1000000));
    const Bytes notes = track(event(192, {0x90, 69, 127}) + event(96, {0x80, 69, 0}));
    writeFile("song.mid", header(1, 2, 96) + conductor + notes);

    const HostRun result = run({"--midi", "song.mid", "--out", "take", "--tail", "0.5", testSynthPath()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, ""); // no progress bar when the error stream is no terminal
    EXPECT_NE(result.out.find("outputs 1-2: peak 0.5000"), std::string::npos) << result.out;

    const Wav main = readWav("take-out1-2.wav");
    const Wav sub = readWav("take-out3-4.wav");
    for (const Wav* wav : {&main, &sub}) {
        EXPECT_EQ(wav->channels, 2);
        EXPECT_EQ(wav->rate, 48000);
        EXPECT_EQ(wav->frames, 120000); // 2 s of song and half a second of tail
    }
    // The note sounds from its own sample to the sample before its end.
    EXPECT_EQ(firstSounding(main, 0), 48000);
    EXPECT_EQ(lastSounding(main, 1), 95999);
    // Tempo and song position reach the plug-in block by block (512 frames at 48 kHz).
    EXPECT_FLOAT_EQ(sub.at(0, 0), 0.120f);
    EXPECT_FLOAT_EQ(sub.at(110000, 0), 0.060f);
    EXPECT_FLOAT_EQ(sub.at(512 * 20, 1), float(512 * 20 / 48000.0 * 2 / 1000));
    const sf_count_t blockStart = 110000 / 512 * 512;
    EXPECT_FLOAT_EQ(sub.at(110000, 1), float((2.0 + (blockStart / 48000.0 - 1.0)) / 1000));
}

TEST_F(CommandLineHostTest, RendersAMidiFileThroughTheInstrumentsLibrary) {
    // A chord for one beat at 120 quarters a minute: half a second of song.
    writeFile("song.mid", header(0, 1, 96) + track(event(0, {0x90, 60, 100}) + event(0, {0x90, 64, 100}) +
                                                   event(96, {0x80, 60, 0}) + event(0, {0x80, 64, 0})));
    const HostRun result = run({"--midi", "song.mid", "--tail", "0.5", ondrixPluginPath()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("id 'ZMKT'"), std::string::npos) << result.out;
    for (const char* name : {"out-out1-2.wav", "out-out3-4.wav"}) {
        SCOPED_TRACE(name);
        const Wav wav = readWav(name);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.frames, 48000);
        // No voices yet: nothing but the instrument's anti-denormal noise, far below anything audible.
        EXPECT_EQ(firstSounding(wav, 0, 1e-12f), -1);
    }
}

TEST_F(CommandLineHostTest, TheInstrumentFindsItsFoldersInTheEnvironment) {
    // No data-root override for the user: the XDG data home holds the user folder.
    unsetenv("KAVO_USER_DATA_ROOT");
    const HostRun result = run({"--length", "0.1", ondrixPluginPath()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The plug-in's diagnostics go to standard error: standard output belongs to the host.
    EXPECT_NE(result.err.find("Kestrova:Ondrix: Path(App): " + temp.file("app/Kestrova/Ondrix/") + "\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Kestrova:Ondrix: Path(Usr): " + temp.file("xdg/data/Kestrova/Ondrix/") + "\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("Kestrova:Ondrix:"), std::string::npos) << result.out;
    EXPECT_TRUE(fs::is_directory(temp.file("xdg/data/Kestrova/Ondrix")));
}

TEST_F(CommandLineHostTest, PlaysNotesFromTheCommandLineAtTheGivenTempo) {
    const HostRun result = run({"-n", "0.25:0.25:60:100", "-n", "0.5:0.25:64", "--tempo", "90", "--rate",
                                "44100", "--block", "100", "--length", "1", testSynthPath()});
    ASSERT_EQ(result.status, 0) << result.err;
    const Wav main = readWav("out-out1-2.wav");
    EXPECT_EQ(main.frames, 44100);
    EXPECT_EQ(firstSounding(main, 0), 11025);
    EXPECT_EQ(lastSounding(main, 0), 33074); // the second note ends at 0.75 s
    EXPECT_FLOAT_EQ(readWav("out-out3-4.wav").at(0, 0), 0.090f);
}

TEST_F(CommandLineHostTest, SavesAndRestoresThePluginsState) {
    ASSERT_EQ(run({"--length", "0.1", "--save-chunk", "state.bin", testSynthPath()}).status, 0);
    EXPECT_EQ(fs::file_size(path("state.bin")), 8u);
    const HostRun restored = run({"--length", "0.1", "--load-chunk", "state.bin", testSynthPath()});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.out.find("state restored from state.bin (8 bytes, answer 1)"), std::string::npos)
        << restored.out;
}

// The state goes to the file a link names, the link staying; a FIFO, folder or device in the
// target's place is refused with a message and left as it is (a device node was once replaced).
TEST_F(CommandLineHostTest, SavesTheStateThroughLinksAndNeverOverAnythingButAFile) {
    forEachSaveTarget(path("targets"), [&](const tSaveTarget& target, const std::string& place,
                                           tSnapshot expected) {
        SCOPED_TRACE(target.name);
        const HostRun result = run({"--length", "0.1", "--save-chunk", place + "/target", testSynthPath()});
        const tSnapshot after = folderSnapshot(place);
        if (target.written) {
            EXPECT_EQ(result.status, 0) << result.err;
            // The test synthesizer's state is 8 bytes.
            const auto written = after.find(target.written);
            EXPECT_NE(written, after.end());
            if (written != after.end()) {
                EXPECT_EQ(written->second.size(), std::string("file ").size() + 8);
                expected[target.written] = written->second;
            }
        } else {
            EXPECT_EQ(result.status, 1);
            const std::string reason = target.refusal == kavoFileBase::kErrNotRegularFile
                                           ? "not a regular file"
                                           : std::strerror(target.refusal);
            EXPECT_NE(result.err.find("error: cannot write " + place + "/target: " + reason),
                      std::string::npos)
                << result.err;
        }
        EXPECT_EQ(after, expected);
    });
}

// A FIFO whose writer comes only while someone reads it, with a few bytes and an end: a reader
// that waits on it ends instead of hanging the test.
class tFifoFeeder {
public:
    explicit tFifoFeeder(const std::string& path) : path(path) {
        ok = mkfifo(path.c_str(), 0600) == 0;
        if (ok) feeder = std::thread([this] { feed(); });
    }
    ~tFifoFeeder() {
        stop = true;
        if (feeder.joinable()) feeder.join();
    }
    bool made() const { return ok; }

private:
    void feed() {
        while (!stop) {
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = write(fd, "MThd", 4);
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string path;
    bool ok = false;
    std::atomic<bool> stop{false};
    std::thread feeder;
};

TEST_F(CommandLineHostTest, RefusesWhatItCannotPlayWithAClearMessage) {
    // A folder was once refused as "larger than 8 MiB"; a FIFO hung the host.
    fs::create_directory(path("folder.mid"));
    const tFifoFeeder fifo(path("fifo.mid"));
    ASSERT_TRUE(fifo.made());
    writeFile("fake.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    writeFile("damaged.mid", header(0, 1, 96) + Bytes{'M', 'T', 'r', 'k'} + big32(100) + Bytes{0x00, 0x90});
    writeFile("long.mid", header(0, 1, 1) + track(event(0x0FFFFFFF, {0x90, 60, 100})));
    writeFile("short.bin", {1, 2, 3});
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"missing library", {"missing.so"}, 1, "error: cannot open plug-in library missing.so: no such file"},
        {"not a library", {"fake.so"}, 1, "error: cannot load plug-in library fake.so"},
        {"library that is no plug-in", {ONDRIX_NOT_PLUGIN_PATH}, 1, "is not a VST 2.4 plug-in"},
        {"damaged MIDI file", {"-m", "damaged.mid", testSynthPath()}, 1, "not a playable Standard MIDI File"},
        {"missing MIDI file", {"-m", "none.mid", testSynthPath()}, 1, "error: cannot open none.mid"},
        {"MIDI file that is a folder",
         {"-m", "folder.mid", testSynthPath()},
         1,
         "error: cannot read folder.mid: a folder, not a file"},
        {"MIDI file that is a FIFO",
         {"-m", "fifo.mid", testSynthPath()},
         1,
         "error: cannot read fifo.mid: not a regular file (a device, FIFO or socket)"},
        {"state file that is a FIFO",
         {"--load-chunk", "fifo.mid", testSynthPath()},
         1,
         "error: cannot read fifo.mid: not a regular file"},
        {"endless MIDI file", {"-m", "long.mid", testSynthPath()}, 1, "longer than the limit"},
        {"state file missing",
         {"--load-chunk", "none.bin", testSynthPath()},
         1,
         "error: cannot open none.bin"},
        {"state folder missing",
         {"--length", "0.1", "--save-chunk", "none/state.bin", testSynthPath()},
         1,
         "error: cannot write none/state.bin"},
        {"output folder missing",
         {"--length", "0.1", "--out", "none/take", testSynthPath()},
         1,
         "error: cannot create none/take-out1-2.wav"},
        {"state the plug-in refuses", {"--load-chunk", "short.bin", testSynthPath()}, 1, "refused the state"},
        {"no note", {"-n", "1:1:200", testSynthPath()}, 2, "not a note"},
        {"negative pre-roll", {"--preroll", "-1", testSynthPath()}, 2, "not a pre-roll time"},
        {"no plug-in given", {"-n", "0:1:60"}, 2, "no plug-in library given"},
        {"sample rate out of range", {"--rate", "10", testSynthPath()}, 2, "not a sample rate"},
        {"unknown option", {"--bogus", testSynthPath()}, 2, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("state restored"), std::string::npos) << result.out;
        EXPECT_FALSE(fs::exists(path("out-out1-2.wav")));
        EXPECT_FALSE(fs::exists(path("out-out1-2.wav.part")));
    }
}

// Three loud notes at once take the test synthesizer beyond full scale: the file keeps the values,
// standard error says how many and how loud.
TEST_F(CommandLineHostTest, ARenderBeyondFullScaleIsReportedAndKept) {
    const HostRun result = run({"-n", "0:0.5:60:127", "-n", "0:0.5:64:127", "-n", "0:0.5:67:127", "--length",
                                "0.5", testSynthPath()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> left = readWav("out-out1-2.wav").channel(0);
    const auto over = std::count_if(left.begin(), left.end(), [](float v) { return std::fabs(v) > 1.0f; });
    const float peak = std::fabs(*std::max_element(
        left.begin(), left.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    ASSERT_GT(over, 0);
    EXPECT_NE(result.err.find("warning: outputs 1-2 exceed full scale: " + std::to_string(2 * over) +
                              " samples above 1.0, peak "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(std::to_string(peak).substr(0, 5)), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("outputs 3-4"), std::string::npos) << result.err;
}

// A note at the song's start sounds from its first samples, with the pre-roll and without it: the
// instrument's start-up leaves nothing to rise before the first block. The pre-roll is not written
// to the file.
TEST_F(CommandLineHostTest, ANoteAtTheSongsStartSoundsAtOnceWithOrWithoutThePreroll) {
    setenv("KAVO_APP_DATA_ROOT", ONDRIX_DATA_ROOT, 1);
    const auto render = [&](const std::vector<std::string>& preroll) {
        std::vector<std::string> args{"-n", "0:0.25:60:127", "--length", "0.25", "--out", "take"};
        args.insert(args.end(), preroll.begin(), preroll.end());
        args.push_back(ondrixPluginPath());
        const HostRun result = run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        return readWav("take-out1-2.wav");
    };
    const Wav withPreroll = render({});
    const Wav without = render({"--preroll", "0"});
    ASSERT_EQ(withPreroll.frames, 12000);
    ASSERT_EQ(without.frames, 12000);
    for (const Wav* take : {&withPreroll, &without}) {
        const sf_count_t onset = firstSounding(*take, 0, 1e-3f);
        EXPECT_GE(onset, 0);
        EXPECT_LT(onset, 64);
    }
}

// The file's bytes with the time stamp libsndfile puts in the PEAK chunk cleared: two renders of
// the same song compare equal whenever they ran.
Bytes wavBytesWithoutTimeStamp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto peak = std::search(bytes.begin(), bytes.end(), std::begin("PEAK"), std::end("PEAK") - 1);
    if (bytes.end() - peak >= 16) std::fill(peak + 12, peak + 16, 0);
    return bytes;
}

// The host gathers the frames and writes them in large pieces: the files are the same whatever the
// block size, with blocks that divide the pieces, straddle them or fill them at once.
TEST_F(CommandLineHostTest, AnyBlockSizeWritesTheSameFile) {
    const auto render = [&](const std::string& block) {
        const HostRun result =
            run({"-n", "0:1:60:100", "-n", "0.5:1.5:67:90", "-n", "1.9:0.4:72:110", "--length", "2.5",
                 "--block", block, "--out", "b" + block, testSynthPath()});
        EXPECT_EQ(result.status, 0) << result.err;
        return wavBytesWithoutTimeStamp(path("b" + block + "-out1-2.wav"));
    };
    const Bytes reference = render("512");
    ASSERT_GT(reference.size(), 120000u * 2 * sizeof(float)); // 2.5 s at 48 kHz: many pieces
    for (const char* block : {"1", "32", "37", "8192"}) {
        SCOPED_TRACE(block);
        EXPECT_TRUE(render(block) == reference);
    }
}

} // namespace
