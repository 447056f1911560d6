// The whole instrument as a user meets it: the command-line host renders the demo song through the
// built plug-in with the default sound set, and the sound is judged by measurement alone - where
// it sounds, where it is silent, which output pair carries which channel, its pitch - and the
// state saved after the render is restored by a new instance. No audio is compared with a stored
// take.
//
// The state the render starts from routes the kit (channel 10) to the sub pair: the main pair then
// carries the saw (bar 1) and the sine (bar 3), the sub pair the kit (bar 2), and neither may sound
// in the other's bars.
#include "instrument/files/config.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "tests/support/InProcessHost.h"
#include "tests/support/audioProbe.h"
#include "tests/support/engineFixture.h"
#include "tests/support/processRun.h"
#include "tests/support/signalAnalysis.h"
#include "tests/support/tempFolder.h"
#include "tools/demosong/demoSong.h"
#include "tools/host/HostFiles.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kRate = 48000;
constexpr double kTailSeconds = 0.5;
constexpr int kSineWave = 1; // wave number of "Sine" in "000 Basic Waves"

// A note that plays is far above silence (silenceLevel).
constexpr double kSounding = 0.01;

struct tPairPart {
    int channel;
    int pair;              // 0 main, 1 sub
    double releaseSeconds; // from the note's end until its channel is silent again
};
// Where the render sends each channel of the song, and how long its sound lasts after a note-off:
// the melody patches release at once; a drum hit plays its sample to the end (at most 0.3 s).
constexpr tPairPart kParts[] = {
    {kDemoSawChannel, 0, 0.1},
    {kDemoSineChannel, 0, 0.1},
    {kDemoDrumChannel, 1, 0.4},
};

const tPairPart& partOf(int channel) {
    return *std::find_if(std::begin(kParts), std::end(kParts), [&](auto& p) { return p.channel == channel; });
}

int64_t frameAt(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kRate));
}

class DemoSongRender : public ::testing::Test {
protected:
    // One render for every test of the suite.
    static void SetUpTestSuite() {
        temp = std::make_unique<tTempFolder>();
        ASSERT_EQ(writeSoundSet(temp->file("app/Kestrova/Ondrix")), 0);
        std::vector<uint8_t> chunk;
        {
            // A new instance's state (the patch "Start"), with the kit on the sub pair.
            tEngineInstance instance;
            ASSERT_TRUE(instance.built()) << instance.error();
            instance.host.start(static_cast<float>(kRate), 512);
            instance.engine().setParam(prm::chanIndex(kDemoDrumChannel, prm::chanOutputBus), 1.0f);
            // The song turns the melody channels' sends off with their first notes; the command-line
            // host's pre-roll makes those notes sound at once, and the send going down from its
            // default would leave a trace in the reverb. The state starts where the song goes.
            for (const int channel : {kDemoSawChannel, kDemoSineChannel})
                for (const int send : {prm::chanSendChorus, prm::chanSendReverb})
                    instance.engine().setParam(prm::chanIndex(channel, send), 0.0f);
            chunk = instance.host.getChunk();
        }
        std::string error;
        ASSERT_TRUE(writeFileSafely(temp->file("start.bin"), chunk.data(), chunk.size(), error)) << error;

        render = runProcess({ONDRIX_HOST_PATH, "--quiet", "--midi", ONDRIX_DEMO_SONG, "--tail", "0.5",
                             "--load-chunk", "start.bin", "--save-chunk", "after.bin", "--out", "take",
                             ondrixPluginPath()},
                            temp->path());
        pairs[0] = readWavFile(temp->file("take-out1-2.wav"));
        pairs[1] = readWavFile(temp->file("take-out3-4.wav"));
    }
    static void TearDownTestSuite() { temp.reset(); }

    void SetUp() override { ASSERT_EQ(render.status, 0) << render.out << render.err; }

    static inline std::unique_ptr<tTempFolder> temp;
    static inline tProcessRun render;
    static inline tWavFile pairs[2];
};

TEST_F(DemoSongRender, WritesTheSongAndItsTailAsTwoFiniteStereoPairs) {
    for (const tWavFile& pair : pairs) {
        EXPECT_EQ(pair.channels, 2);
        EXPECT_EQ(pair.rate, kRate);
        EXPECT_EQ(pair.frames, frameAt(kDemoLengthSeconds + kTailSeconds));
        const auto bad =
            std::find_if(pair.samples.begin(), pair.samples.end(), [](float x) { return !std::isfinite(x); });
        EXPECT_EQ(bad, pair.samples.end())
            << "a sample that is not finite at index " << bad - pair.samples.begin();
    }
    EXPECT_NE(render.out.find("outputs 1-2: peak"), std::string::npos) << render.out;
    EXPECT_NE(render.out.find("outputs 3-4: peak"), std::string::npos) << render.out;
}

// Every note is heard on the pair its channel goes to, from its start.
TEST_F(DemoSongRender, EveryNoteSoundsOnThePairOfItsChannel) {
    for (const tDemoNote& note : demoSongNotes()) {
        SCOPED_TRACE(testing::Message() << "channel " << note.channel + 1 << " key " << note.key << " at "
                                        << demoSeconds(note.startTick) << " s");
        const tWavFile& pair = pairs[partOf(note.channel).pair];
        const double start = demoSeconds(note.startTick);
        const double length = std::min(0.05, demoSeconds(note.lengthTicks));
        const auto from = static_cast<size_t>(frameAt(start + 0.005));
        const auto to = static_cast<size_t>(frameAt(start + 0.005 + length));
        for (int side = 0; side < 2; ++side)
            EXPECT_GT(peakOf(pair.channel(side), from, to), kSounding) << (side ? "right" : "left");
    }
}

// Outside its own channels' notes and their release, a pair is silent: the main pair carries no
// drum, the sub pair no melody, and nothing rings on after the last note.
TEST_F(DemoSongRender, EachPairIsSilentOutsideItsOwnNotesAndTheirRelease) {
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p == 0 ? "main pair" : "sub pair");
        std::vector<bool> busy(static_cast<size_t>(pairs[p].frames), false);
        for (const tDemoNote& note : demoSongNotes()) {
            const tPairPart& part = partOf(note.channel);
            if (part.pair != p) continue;
            const int64_t from = frameAt(demoSeconds(note.startTick));
            const int64_t to =
                std::min<int64_t>(pairs[p].frames, frameAt(demoSeconds(note.startTick + note.lengthTicks) +
                                                           part.releaseSeconds));
            std::fill(busy.begin() + from, busy.begin() + to, true);
        }
        for (int side = 0; side < 2; ++side) {
            const std::vector<float> signal = pairs[p].channel(side);
            int64_t loud = -1;
            for (size_t i = 0; i < signal.size() && loud < 0; ++i)
                if (!busy[i] && std::fabs(signal[i]) >= silenceLevel) loud = static_cast<int64_t>(i);
            EXPECT_EQ(loud, -1) << (side ? "right" : "left") << " sounds at "
                                << static_cast<double>(loud) / kRate
                                << " s: " << signal[static_cast<size_t>(std::max<int64_t>(loud, 0))];
        }
    }
}

// A4 held on a patch of the default sound set ("Sine", no vibrato) is 440 Hz: the sample's rate
// and root key, the note table and the resampling between them agree.
TEST_F(DemoSongRender, TheSustainedA4Measures440HzWithinOneCent) {
    const double start = demoSeconds(kDemoSineStartTick) + 0.25;
    const auto from = static_cast<size_t>(frameAt(start));
    const auto to = static_cast<size_t>(frameAt(start + 1.0));
    for (int side = 0; side < 2; ++side) {
        const std::vector<float> tone = slice(pairs[0].channel(side), from, to);
        EXPECT_NEAR(centsBetween(dftPeakHz(tone, kRate, 400.0, 480.0), 440.0), 0.0, 1.0)
            << (side ? "right" : "left");
    }
}

// The state the host saved after the render holds what the song changed, and a new instance that
// restores it (a second run of the host) saves the same values again.
TEST_F(DemoSongRender, TheStateSavedAfterTheRenderRestoresInANewInstance) {
    const tProcessRun restore =
        runProcess({ONDRIX_HOST_PATH, "--quiet", "--length", "0.05", "--load-chunk", "after.bin",
                    "--save-chunk", "again.bin", "--out", "again", ondrixPluginPath()},
                   temp->path());
    ASSERT_EQ(restore.status, 0) << restore.out << restore.err;

    auto defaults = std::make_unique<tProgram>();
    buildDefaultProgram(*defaults);
    const tConfig configuration{};
    const auto load = [&](const std::string& name) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(readWholeFile(temp->file(name), 1 << 20, bytes, error)) << error;
        auto record = std::make_unique<tProgram>();
        EXPECT_TRUE(readProgramChunk(*record, bytes.data(), static_cast<long long>(bytes.size()),
                                     configuration, *defaults))
            << name;
        return record;
    };
    const std::unique_ptr<tProgram> saved = load("after.bin");
    const std::unique_ptr<tProgram> restored = load("again.bin");

    // What the song and the starting state set.
    const auto value = [&](int ch, int local) { return saved->paramValue(prm::chanIndex(ch, local)); };
    EXPECT_EQ(value(kDemoDrumChannel, prm::chanOutputBus), 1.0f);
    EXPECT_EQ(value(kDemoSawChannel, prm::chanSendReverb), 0.0f);
    EXPECT_EQ(value(kDemoSineChannel, prm::chanOn), 1.0f);
    EXPECT_EQ(value(kDemoSineChannel, prm::oscWave), static_cast<float>(kSineWave) / 16384.0f);
    EXPECT_EQ(value(kDemoSineChannel, prm::lfoLevel), 0.0f);

    int differing = 0;
    for (int index = 0; index < prm::numParams; ++index)
        if (saved->paramValue(index) != restored->paramValue(index) && ++differing <= 5)
            ADD_FAILURE() << "parameter " << index << ": saved " << saved->paramValue(index) << ", restored "
                          << restored->paramValue(index);
    EXPECT_EQ(differing, 0);
    for (int ch = 0; ch < prm::numChans; ++ch) {
        EXPECT_STREQ(saved->chan[ch].name, restored->chan[ch].name) << "channel " << ch + 1;
        EXPECT_EQ(saved->chan[ch].category, restored->chan[ch].category) << "channel " << ch + 1;
        EXPECT_EQ(saved->chan[ch].patch, restored->chan[ch].patch) << "channel " << ch + 1;
    }
}

} // namespace
