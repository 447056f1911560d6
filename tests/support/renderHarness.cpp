/*
 * Drives one engine instance offline. The constructor writes or links a sound set, plus any probe
 * banks, into a temporary folder, builds the instance there and starts its host. Tests look
 * parameters up by their display names and queue MIDI bytes and engine calls at absolute sample
 * positions. render cuts each host block so that every queued call runs at its own sample, and it
 * passes host time information once setTime was used. rendered counts samples across all render
 * calls.
 */
#include "tests/support/renderHarness.h"

#include "instrument/state/paramSpace.h"
#include "platform/vst24/AEffect.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Both slots of the shared send effects, as the globals name them.
const char* const sendSwitches[2] = {"SFX.Chorus.On/off", "SFX.Reverb.On/off"};

} // namespace

// Links the sample, wavetable and .pth files of a ready sound set into to, each link aimed at an
// absolute path; returns false at the first error.
bool linkSoundSet(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to, error);
    if (error) return false;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const std::string extension = entry.path().extension();
        if (extension != ".smp" && extension != ".wvt" && extension != ".pth") continue;
        fs::create_symlink(fs::absolute(entry.path()), fs::path(to) / entry.path().filename(), error);
        if (error) return false;
    }
    // A from folder that cannot be opened sets error and skips the loop, so the result is false.
    return !error;
}

tRenderHarness::tRenderHarness(tRenderSetup given) : setup(std::move(given)) {
    const std::string app = temp.file("app/Kestrova/Ondrix/");
    // An empty soundSetFolder writes a fresh set, where any non-zero result counts as failure;
    // otherwise the given set is linked. On any failure instance stays null and error() reports
    // it.
    if (setup.soundSetFolder.empty() ? writeSoundSet(app) != 0 : !linkSoundSet(setup.soundSetFolder, app))
        return;
    // The probe banks go into the same folder, numbered 001 and 002 among the set's files.
    if (!setup.probeSamples.empty() &&
        writeBankFile((app + "001 Probes.smp").c_str(), sampleBankImage(setup.probeSamples)) != 0)
        return;
    if (!setup.probeWaves.empty() &&
        writeBankFile((app + "002 Probes.wvt").c_str(),
                      wavetableBankImage(kWavetableMelody, setup.probeWaves)) != 0)
        return;
    instance = std::make_unique<tEngineInstance>();
    // The host starts only when the instance was built.
    if (instance->built()) instance->host.start(static_cast<float>(setup.sampleRate), setup.blockSize);
}

tRenderHarness::~tRenderHarness() {
    // The instance goes before the folder it reads.
    instance.reset();
}

std::string tRenderHarness::error() const {
    return instance ? instance->error() : "the sound set or the probe banks could not be written";
}

// For ch 0 and "Osc.Mix" it looks for "CH01:Osc.Mix" among the channel's local indices; a negative
// ch searches the globals by bare name. Returns -1 when nothing matches.
int tRenderHarness::paramIndex(int ch, const std::string& name) {
    char text[64];
    if (ch < 0) {
        for (int index = 0; index < prm::numGlobal; ++index) {
            engine().getParamName(index, text, false);
            if (name == text) return index;
        }
        return -1;
    }
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "CH%02d:%s", ch + 1, name.c_str());
    // A linear scan that asks the engine for each name, one call per parameter tried.
    for (int local = prm::firstChanLocal; local <= prm::lastChanLocal; ++local) {
        const int index = prm::chanIndex(ch, local);
        engine().getParamName(index, text, false);
        if (std::string(wanted) == text) return index;
    }
    return -1;
}

void tRenderHarness::set(int ch, const std::string& name, float value) {
    const int index = paramIndex(ch, name);
    if (index < 0) {
        // A missing name records a test failure but lets the test go on.
        ADD_FAILURE() << "no parameter \"" << name << "\" on channel " << ch;
        return;
    }
    engine().setParam(index, value);
}

void tRenderHarness::setUpQuiet(int ch) {
    set(ch, "LFO.Level", 0.0f);
    for (const char* name : sendSwitches)
        setGlobal(name, 0.0f);
}

// The tap keeps what reached the send and hands back silence, so the send adds nothing to the mix.
void tTapSFX::process(float* left, float* right, int count) {
    heard[0].insert(heard[0].end(), left, left + count);
    heard[1].insert(heard[1].end(), right, right + count);
    std::fill_n(left, count, 0.0f);
    std::fill_n(right, count, 0.0f);
}

tTapSFX& tRenderHarness::tapSend(int k) {
    tSFX& sfx = engine().stateLive.sfx[k];
    // The slot's previous effect is deleted, the tap takes its place and the slot is switched on.
    delete sfx.effect;
    auto* tap = new tTapSFX;
    sfx.effect = tap;
    sfx.on = true;
    return *tap;
}

void tRenderHarness::leadIn(int64_t samples) {
    render(samples);
}

// Takes effect from the next block; until it is first called, giveTime passes nothing.
void tRenderHarness::setTime(double newTempo, double newPpq, bool isPlaying) {
    timeGiven = true;
    tempo = newTempo;
    ppq = newPpq;
    playing = isPlaying;
}

void tRenderHarness::giveTime() {
    if (!timeGiven) return;
    VstTimeInfo info{};
    // The position is the count of samples rendered so far; render advances ppq while playing.
    info.samplePos = static_cast<double>(rendered);
    info.sampleRate = setup.sampleRate;
    info.ppqPos = ppq;
    info.tempo = tempo;
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | (playing ? kVstTransportPlaying : 0);
    host().setTimeInfo(info);
}

void tRenderHarness::midi(int64_t when, uint8_t status, uint8_t data1, uint8_t data2) {
    messages.push_back({when, {status, data1, data2}});
}

// upper_bound puts a call after those already queued for the same sample, so calls at equal
// positions run in the order they were queued.
void tRenderHarness::at(int64_t when, std::function<void(Ondrix&)> action) {
    const auto place =
        std::upper_bound(calls.begin(), calls.end(), when,
                         [](int64_t position, const tCall& call) { return position < call.at; });
    calls.insert(place, {when, std::move(action)});
}

tRenderOutput tRenderHarness::render(int64_t samples) {
    tRenderOutput result;
    for (std::vector<float>& channel : result.out)
        channel.reserve(static_cast<size_t>(std::max<int64_t>(samples, 0)));
    const int64_t end = rendered + samples;
    while (rendered < end) {
        // The calls that are due, in the order they were queued.
        while (!calls.empty() && calls.front().at <= rendered) {
            const tCall call = std::move(calls.front());
            calls.pop_front();
            call.action(engine());
        }
        int64_t length = std::min<int64_t>(setup.blockSize, end - rendered);
        // Worked: with blockSize 512, rendered at 1000 and a call at 1100, the block is 100
        // samples long, so the call runs at sample 1100 exactly.
        if (!calls.empty()) length = std::min(length, calls.front().at - rendered);

        std::vector<InProcessHost::MidiMessage> list;
        // Messages inside this block keep their offset from the block's start.
        for (const tMessage& message : messages)
            if (message.at >= rendered && message.at < rendered + length)
                list.push_back({static_cast<int32_t>(message.at - rendered), message.bytes[0],
                                message.bytes[1], message.bytes[2]});
        // Messages whose position has passed go with the next block, at its start.
        for (const tMessage& message : messages)
            if (message.at < rendered)
                list.insert(list.begin(), {0, message.bytes[0], message.bytes[1], message.bytes[2]});
        // Every message sent in this block is dropped, including those that were late.
        std::erase_if(messages, [&](const tMessage& m) { return m.at < rendered + length; });

        // Time information goes before the MIDI and the process call, so the block sees its own
        // start position.
        giveTime();
        host().sendMidi(list);
        host().processReplacing(static_cast<int32_t>(length));
        // The first length samples of each of the four host outputs are appended.
        for (int k = 0; k < 4; ++k) {
            const std::vector<float>& block = host().output(k);
            result.out[k].insert(result.out[k].end(), block.begin(), block.begin() + length);
        }
        rendered += length;
        // Worked: at 120 beats per minute and 48 kHz, a 512-sample block advances ppq by 512 * 120
        // / 60 / 48000 = 0.021333.
        if (playing) ppq += static_cast<double>(length) * tempo / 60.0 / setup.sampleRate;
    }
    return result;
}
