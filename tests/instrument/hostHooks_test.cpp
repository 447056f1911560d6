// The host's requests beside parameters, programs and audio: the engine's vendor commands, the
// open request with the initial preset, suspend and resume, the sample rate and the output pins.
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/syncConfig.h"
#include "platform/os/osPreferences.h"
#include "tests/support/callRecord.h"
#include "tests/support/engineFixture.h"
#include "tests/support/logLines.h"
#include "tests/support/renderHarness.h"
#include "tools/soundset/bankImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t hostIndex = vstFourCC('h', 'o', 's', 't');

// The channels that hold a note from forget() on, so that silencing them shows.
constexpr int heldChans[] = {0, 15};

// What the instance was asked since the last forget(): the notes that sound on channels other
// than the held ones ("note <channel> <note>"), what its voices show of all-sound-off (every voice
// gone, the serials restarted) or all-notes-off (every voice fading, no key held) on every
// channel, and the patches it loaded (the process-wide call record).
std::vector<std::string> askedOf(const Ondrix& e) {
    std::vector<std::string> calls;
    for (int ch = 0; ch < numChannels; ++ch) {
        if (ch == heldChans[0] || ch == heldChans[1]) continue;
        const tChanState& c = e.stateLive.chan[ch];
        for (int r = 0; r < c.voiceCount; ++r)
            calls.push_back("note " + std::to_string(ch) + " " + std::to_string(c.poly[r].note));
    }
    bool silenced = e.voiceSerial == 0;
    bool fading = true;
    for (int ch : heldChans) {
        const tChanState& c = e.stateLive.chan[ch];
        silenced = silenced && c.voiceCount == 0;
        fading = fading && c.voiceCount > 0 && c.heldKeyCount == 0;
        for (int r = 0; r < c.voiceCount; ++r)
            fading = fading && (c.poly[r].flags & tPoly::fadeRequest) != 0;
    }
    if (silenced) calls.push_back("allSoundOff -1 0");
    if (fading) calls.push_back("allNotesOff -1 0");
    for (const tCallNote& note : notedCalls())
        if (note.instance == &e) calls.push_back(note.call);
    return calls;
}

void forget(Ondrix& e) {
    // Only the held channels sound: notes that an earlier step left elsewhere would read as asked.
    e.allSoundOff(-1, false);
    for (tChanState& c : e.stateLive.chan)
        c.on = false;
    for (int ch : heldChans) {
        tChanState& c = e.stateLive.chan[ch];
        c.on = true;
        c.mode = 0;
        c.voiceLimit = 8;
        c.melody.keyLow = c.melody.velLow = 0;
        c.melody.keyHigh = c.melody.velHigh = 127;
    }
    e.noteOn(heldChans[0], heldChans[1], 60, 100, false, false, 0, -1);
    clearNotedCalls();
}

// ---- Vendor commands --------------------------------------------------------------------------------

// What the commands may change.
struct tSeen {
    int voiceLimit;
    float volume;
    bool detect;
    bool mixdown;
    int rams;
    std::vector<std::string> calls;

    bool operator==(const tSeen&) const = default;
};

tSeen seen(Ondrix& e) {
    kavoSyncScope hold(syncConfig);
    return {e.stateLive.masterVoiceLimit, e.stateLive.masterVolume, e.detectMode,
            e.forcedStereoMixdown,        config.ramsSwitch,        askedOf(e)};
}

std::ostream& operator<<(std::ostream& out, const tSeen& s) {
    out << "limit " << s.voiceLimit << ", volume " << s.volume << ", detect " << s.detect << ", mixdown "
        << s.mixdown << ", RAMs " << s.rams << ", calls";
    for (const std::string& call : s.calls)
        out << " [" << call << "]";
    return out;
}

// The instance notes the patches it is asked to load, so that "GMrs", "GSrs" and "load" show them.
class VendorCommands : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        instance = makeInstance(&patchNotingEntry);
    }
};

TEST_F(VendorCommands, EachCommandDoesItsOneThingAndAnswersZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    char noteOn[3] = {char(0x91), char(0xBC), char(0xE4)}; // data bytes with their top bit set
    // A new voice limit fades the notes that sound.
    const std::vector<std::string> fadeAll = {"allNotesOff -1 0"};
    std::vector<std::string> gmPatches;
    for (int ch = 0; ch < numChannels; ++ch)
        gmPatches.push_back("loadPatch(" + std::to_string(ch) + "," + (ch == 9 ? "1" : "0") + ",0)");
    const struct {
        const char* name;
        int32_t index;
        const char* command;
        float opt;
        void* ptr;
        std::function<void(Ondrix&)> before;
        std::function<void(tSeen&)> change;
    } cases[] = {
        {"poly 2000",
         hostIndex,
         "poly",
         2000.0f,
         nullptr,
         {},
         [&](tSeen& s) { s.voiceLimit = 1024, s.calls = fadeAll; }},
        {"poly 64",
         hostIndex,
         "poly",
         64.0f,
         nullptr,
         {},
         [&](tSeen& s) { s.voiceLimit = 64, s.calls = fadeAll; }},
        {"poly 64.9",
         hostIndex,
         "poly",
         64.9f,
         nullptr,
         {},
         [&](tSeen& s) { s.voiceLimit = 64, s.calls = fadeAll; }},
        {"poly 0",
         hostIndex,
         "poly",
         0.0f,
         nullptr,
         {},
         [&](tSeen& s) { s.voiceLimit = 1, s.calls = fadeAll; }},
        {"poly -5",
         hostIndex,
         "poly",
         -5.0f,
         nullptr,
         {},
         [&](tSeen& s) { s.voiceLimit = 1, s.calls = fadeAll; }},
        {"poly NaN", hostIndex, "poly", nan, nullptr, {}, [](tSeen&) {}},
        {"SetV", hostIndex, "SetV", 0.25f, nullptr, {}, [](tSeen& s) { s.volume = 0.25f; }},
        {"bMtO 0", hostIndex, "bMtO", 0.0f, nullptr, {}, [](tSeen& s) { s.mixdown = true; }},
        {"bMtO 1", hostIndex, "bMtO", 1.0f, nullptr, [](Ondrix& e) { e.forcedStereoMixdown = true; },
         [](tSeen& s) { s.mixdown = false; }},
        {"Dtct 0.5", hostIndex, "Dtct", 0.5f, nullptr, {}, [](tSeen& s) { s.detect = true; }},
        {"Dtct 0.49", hostIndex, "Dtct", 0.49f, nullptr, [](Ondrix& e) { e.detectMode = true; },
         [](tSeen& s) { s.detect = false; }},
        {"RAMs", hostIndex, "RAMs", 0.0f, nullptr,
         [](Ondrix&) {
             kavoSyncScope hold(syncConfig);
             config.ramsSwitch = 0;
         },
         [](tSeen& s) { s.rams = 1; }},
        {"anof", hostIndex, "anof", 0.0f, nullptr, {}, [](tSeen& s) { s.calls = {"allNotesOff -1 0"}; }},
        // The resets load the first patch of the first category everywhere, of the second on
        // channel 10.
        {"GSrs", hostIndex, "GSrs", 0.0f, nullptr, {}, [&](tSeen& s) { s.calls = gmPatches; }},
        {"GMrs", hostIndex, "GMrs", 0.0f, nullptr, {}, [&](tSeen& s) { s.calls = gmPatches; }},
        {"load", hostIndex, "load", 0.0f, noteOn,
         [](Ondrix& e) {
             tChanState& c = e.stateLive.chan[1];
             c.on = true;
             c.mode = 0;
             c.voiceLimit = 8;
             c.melody.keyLow = c.melody.velLow = 0;
             c.melody.keyHigh = c.melody.velHigh = 127;
         },
         [](tSeen& s) { s.calls = {"note 1 60"}; }},
        {"load without a message", hostIndex, "load", 0.0f, nullptr, {}, [](tSeen&) {}},
        {"unknown command", hostIndex, "pol?", 64.0f, nullptr, {}, [](tSeen&) {}},
        {"other index", vstFourCC('h', 'o', 's', 'T'), "poly", 64.0f, nullptr, {}, [](tSeen&) {}},
    };
    instance->host.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ondrix& e = engine();
        e.setParam(0, 0.5f);
        e.setParam(3, 99.0f / 1023.0f); // 100 voices
        e.detectMode = false;
        e.forcedStereoMixdown = false;
        forget(e);
        if (c.before) c.before(e);
        tSeen expected = seen(e);
        c.change(expected);

        const int32_t command = vstFourCC(c.command[0], c.command[1], c.command[2], c.command[3]);
        EXPECT_EQ(instance->host.dispatch(effVendorSpecific, c.index, command, c.ptr, c.opt), 0);

        EXPECT_EQ(seen(e), expected);
    }
}

// A sample bank of two looped samples in the application folder, for the instances built next.
void putSampleBank(const tTempFolder& temp) {
    const std::string folder = temp.file("app/Kestrova/Ondrix/");
    std::filesystem::create_directories(folder);
    const tBankImage bank = sampleBankImage({{44100, 1, {1, 2, 3, 4}}, {22050, 1, {5, 6, 7}}});
    ASSERT_EQ(writeBankFile((folder + "000 Test.smp").c_str(), bank), 0);
}

TEST_F(VendorCommands, FreeSilencesEveryInstanceThenFreesTheSampleData) {
    instance.reset();
    putSampleBank(temp);
    auto one = makeInstance();
    auto two = makeInstance();
    ASSERT_TRUE(one->built() && two->built());
    ASSERT_EQ(sampleList.numBanks, 1);
    ASSERT_NE(sampleList.banks[0].samples[1].data, nullptr);
    for (auto* each : {one.get(), two.get()}) {
        each->host.start();
        forget(each->engine());
    }

    // The other instance stays busy under its own lock all along.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load())
            two->engine().getTimeInfoSec();
    });
    EXPECT_EQ(one->host.dispatch(effVendorSpecific, hostIndex, vstFourCC('f', 'r', 'e', 'e')), 0);
    stop = true;
    busy.join();

    for (auto* each : {one.get(), two.get()})
        EXPECT_EQ(askedOf(each->engine()), std::vector<std::string>{"allSoundOff -1 0"});
    // The banks stay; their samples have no data and no frames.
    ASSERT_EQ(sampleList.numBanks, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(sampleList.banks[0].samples[k].data, nullptr);
        EXPECT_EQ(sampleList.banks[0].samples[k].numFrames, 0);
    }
}

// ---- The open request -----------------------------------------------------------------------------

// Three patch banks in the application folder: number 50 with 1 patch, 12 and 13 with 5 each,
// every patch named after its category number and position.
class OpenHook : public EngineTest {
protected:
    void SetUp() override {
        const std::filesystem::path folder = temp.file("app/Kestrova/Ondrix");
        std::filesystem::create_directories(folder);
        const int numbers[] = {50, 12, 13}, counts[] = {1, 5, 5};
        for (int c = 0; c < 3; ++c) {
            std::vector<tPatchData> patches;
            for (int p = 0; p < counts[c]; ++p) {
                const std::string name = std::to_string(numbers[c]) + "/" + std::to_string(p);
                patches.push_back({name, 1, {{name, {0.0f, 1.0f}}}, {}});
            }
            const std::filesystem::path bank = folder / (std::to_string(numbers[c]) + " Bank.pth");
            ASSERT_EQ(writeBankFile(bank.c_str(), patchBankImage(patches)), 0);
        }
        EngineTest::SetUp();
    }

    // Stores the initial preset in the domain's preference file; none removes the file.
    static void storePreset(OsPreferenceDomain domain, const std::optional<std::string>& value) {
        std::string path;
        ASSERT_TRUE(osPreferenceFile(domain, "com.kestrova.ondrix", &path));
        std::filesystem::remove(path);
        if (!value) return;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "Initial Preset=" << *value << "\n";
    }
};

TEST_F(OpenHook, LoadsTheInitialPresetIntoChannelOne) {
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> machine, user;
        std::string loaded; // the patch in channel 1, empty for none
    } cases[] = {
        {none, none, "50/0"},          // category 50, patch 0
        {"012003", none, "12/3"},      // machine-wide
        {"012003", "013004", "13/4"},  // the user's wins
        {"012003", "9999999", "50/0"}, // no category number
        {none, "-5", "50/0"},          // negative
        {none, "050200", "50/0"},      // no patch number
        {none, "twelve", "50/0"},      // no number at all
        {none, "020001", ""},          // a category that is not loaded
        {none, "012005", ""},          // past the category's patches
    };
    tLogLines log;
    Ondrix& e = engine();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.machine.value_or("-") << " / " << c.user.value_or("-"));
        storePreset(OsPreferenceDomain::machine, c.machine);
        storePreset(OsPreferenceDomain::user, c.user);
        e.chanMIDI[0].pitchBend = 0;
        e.resetParams(-1);

        instance->host.dispatch(effOpen);

        EXPECT_EQ(e.getChanName(0), c.loaded);
        EXPECT_EQ(e.program.chan[0].patch, c.loaded.empty() ? -1 : c.loaded.back() - '0');
        EXPECT_EQ(e.chanMIDI[0].pitchBend, 8192);
    }
    EXPECT_EQ(log.count("Kestrova:Ondrix: Global Initial Preset: 012/003\n"), 3);
    EXPECT_EQ(log.count("Kestrova:Ondrix: User Initial Preset: 013/004\n"), 1);
}

TEST_F(OpenHook, MakesNoEditorWithoutAFactory) {
    instance->host.dispatch(effOpen);
    EXPECT_EQ(engine().editor, nullptr);
    // The host's editor is still the test's recorder: the instrument offers none of its own.
    EXPECT_NE(dynamic_cast<tEditorRecorder*>(engine().getEditor()), nullptr);
}

TEST_F(OpenHook, MakesTheEditorThroughTheInstalledFactoryOnce) {
    const tEditorFactoryScope editors;
    EXPECT_EQ(engine().editor, nullptr);
    instance->host.dispatch(effOpen);
    tEditorLink* const editor = engine().editor;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(instance->editor().instrument, &engine());
    instance->host.dispatch(effOpen);
    EXPECT_EQ(engine().editor, editor);
    EXPECT_EQ(editors.made(), 1);
}

// ---- Suspend, resume, sample rate, output pins ----------------------------------------------------------

using HostHooks = EngineTest;

TEST_F(HostHooks, SuspendReleasesThePedalsAndSilences) {
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "never opened");
        const tEditorFactoryScope editors;
        auto fresh = makeInstance();
        Ondrix& e = fresh->engine();
        if (opened) fresh->host.dispatch(effOpen);
        fresh->host.resume();
        for (tChanMIDI& midi : e.chanMIDI) {
            midi.sustain = 1;
            midi.sostenuto = 127;
        }
        forget(e);

        fresh->host.suspend();

        for (const tChanMIDI& midi : e.chanMIDI) {
            EXPECT_EQ(midi.sustain, 0);
            EXPECT_EQ(midi.sostenuto, 0);
        }
        EXPECT_EQ(askedOf(e), std::vector<std::string>{"allSoundOff -1 0"});
        ASSERT_EQ(e.editor != nullptr, opened);
        if (!opened) continue;
        EXPECT_EQ(fresh->editor().suspendCalls, 1);
        fresh->host.resume();
        EXPECT_EQ(fresh->editor().resumeCalls, 2);
    }
}

// A note on the first frame of the first block after the host starts the instance, or resumes it
// after the sound was changed while it was suspended, sounds as the same note a second later: in
// its first block and over its whole length. So does a note that messages on its frame set up. A
// host rendering from the song's start offline sends it so.
TEST(FirstBlock, ANoteOnItsFirstFrameSoundsAsTheSameNoteASecondLater) {
    using tMessages = std::vector<std::array<uint8_t, 3>>;
    struct tCase {
        const char* name;
        std::function<void(tRenderHarness&)> beforeNote;
        tMessages onItsFrame; // sent before the first note, on its frame
    };
    const tCase cases[] = {
        {"started", [](tRenderHarness&) {}, {}},
        {"resumed with a new volume and envelope",
         [](tRenderHarness& h) {
             h.render(48000);
             h.host().suspend();
             h.set(0, "Chan.Volume", 0.35f);
             h.set(0, "Amp.Env.D", 0.6f);
             h.set(0, "Amp.Env.S", 0.2f);
             h.host().resume();
         },
         {}},
        // The MIDI volume and expression, and the envelope's decay and sustain by NRPN.
        {"started with a volume and an envelope on the note's frame",
         [](tRenderHarness&) {},
         {{0xB0, 7, 40},
          {0xB0, 11, 90},
          {0xB0, 99, 0x01},
          {0xB0, 98, 0x64},
          {0xB0, 6, 76},
          {0xB0, 98, 0x65},
          {0xB0, 6, 25}}},
    };
    constexpr int64_t block = 512;
    constexpr int64_t second = 48000;
    constexpr int64_t length = 12000; // the note's, then its release
    const auto peak = [](const tRenderOutput& out, int64_t from, int64_t to) {
        double most = 0.0;
        for (const auto* side : {&out.left(), &out.right()})
            for (int64_t i = from; i < to; ++i)
                most = std::max(most, std::fabs(static_cast<double>((*side)[static_cast<std::size_t>(i)])));
        return most;
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        tRenderHarness h{{.sampleRate = 48000.0, .blockSize = block}};
        ASSERT_TRUE(h.built()) << h.error();
        // The send switches act at once; the sends' tails would reach the later note.
        h.setGlobal("SFX.Chorus.On/off", 0.0f);
        h.setGlobal("SFX.Reverb.On/off", 0.0f);
        c.beforeNote(h);
        const int64_t start = h.position();
        for (const auto& m : c.onItsFrame)
            h.midi(start, m[0], m[1], m[2]);
        for (const int64_t at : {start, start + second}) {
            h.midi(at, 0x90, 69, 100);
            h.midi(at + length, 0x80, 69, 0);
        }
        const tRenderOutput out = h.render(2 * second);
        const double firstBlock[2] = {peak(out, 0, block), peak(out, second, second + block)};
        const double whole[2] = {peak(out, 0, length), peak(out, second, second + length)};
        ASSERT_GT(whole[1], 1e-3);
        EXPECT_NEAR(20.0 * std::log10(firstBlock[0] / firstBlock[1]), 0.0, 0.5)
            << firstBlock[0] << " " << firstBlock[1];
        EXPECT_NEAR(20.0 * std::log10(whole[0] / whole[1]), 0.0, 0.5) << whole[0] << " " << whole[1];
    }
}

// Effects that remember the last rate they were given.
struct RateIFX : CIFX {
    void setSampleRate(float r) override { rate = r; }
    float rate = 0.0f;
};
struct RateSFX : CSFX {
    void setSampleRate(float r) override { rate = r; }
    float rate = 0.0f;
};

TEST_F(HostHooks, ASampleRateReachesBothSendsAndEveryInsert) {
    tEngineState& live = engine().stateLive;
    std::vector<float*> rates;
    const auto replace = [&rates](auto& slot, auto* effect) {
        delete slot.effect;
        slot.effect = effect;
        rates.push_back(&effect->rate);
    };
    replace(live.sfx[0], new RateSFX);
    replace(live.sfx[1], new RateSFX);
    replace(live.chan[0].ifx[0], new RateIFX);
    replace(live.chan[7].ifx[1], new RateIFX);
    replace(live.chan[15].ifx[0], new RateIFX);
    forget(engine());

    instance->host.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);

    for (const float* rate : rates)
        EXPECT_EQ(*rate, 96000.0f);
    EXPECT_EQ(askedOf(engine()), std::vector<std::string>{"allSoundOff -1 0"});
}

TEST_F(HostHooks, OutputPinsNameTheMainAndTheSubPair) {
    const struct {
        int32_t index;
        const char* label; // null: no such output
    } cases[] = {{0, "Ondrix main"}, {1, "Ondrix main"}, {2, "Ondrix sub"},
                 {3, "Ondrix sub"},  {4, nullptr},       {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        VstPinProperties pin;
        std::memset(&pin, 0x5A, sizeof pin);
        VstPinProperties untouched = pin;
        const bool answered = engine().getOutputProperties(c.index, &pin);
        EXPECT_EQ(answered, c.label != nullptr);
        if (!c.label) {
            EXPECT_EQ(std::memcmp(&pin, &untouched, sizeof pin), 0);
            continue;
        }
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_EQ(pin.flags, 3);
    }
}

} // namespace
