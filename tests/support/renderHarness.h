#pragma once

// Renders sound through a whole instrument the way a host drives it, for the tests of the
// renderers: an Ondrix built through the plug-in's entry point by the in-process host, its user
// and application folders in a temporary folder that holds the generated default sound set and
// the probe banks a test makes, opened and resumed at the test's sample rate. The test sets
// parameters, gives the host's time information, queues MIDI messages and engine calls at sample
// positions, and gets the four outputs back.
//
// What every measurement needs to know (setUpQuiet and leadIn do the usual part):
// - The engine's smoothed copies of the settings start at the live values on the first sample
//   rendered after the host's resume (the harness resumes the instance as it is built), so what a
//   test sets before its first render holds from the first sample. Later they move toward values
//   set since by 0.0003 per sample, only while the channel is on: set the parameters, then render
//   a lead-in of at least 4,096 samples before the first note, and wait again (about 3,400 samples
//   per full range) after changing a smoothed value.
// - The default melody program has a vibrato ("LFO.Level" 0.5) and a reverb send of 0.3.
// - Every bus starts from the anti-denormal noise of about 1e-16: silent means below silenceLevel
//   (signalAnalysis.h), never exactly 0.

#include "effects/CSFX.h"
#include "instrument/Ondrix.h"
#include "tests/support/engineFixture.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/bankImage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct tRenderOutput {
    std::vector<float> out[4]; // main left, main right, sub left, sub right

    const std::vector<float>& left() const { return out[0]; }
    const std::vector<float>& right() const { return out[1]; }
};

// The default sound set: wave numbers of its melody bank "000 Basic Waves" (category 0).
inline constexpr int sineWave = 1; // one cycle of 100 frames at 44,000 Hz: note 69 sounds 440 Hz
inline constexpr int sawWave = 2;
inline constexpr int squareWave = 3;
inline constexpr int triangleWave = 4;
inline constexpr int noiseWave = 5;
// The probe banks: the samples make the sample bank 1 ("001 Probes.smp"), the wavetables the
// melody category 2 ("002 Probes.wvt"); wavetable w (1-based) has the wave number probeWave(w).
inline constexpr int probeSampleBank = 1;
inline constexpr int probeWave(int wavetable) {
    return 2 * 128 + wavetable;
}
// The stored value of a wave parameter for a wave number.
inline constexpr float waveValue(int number) {
    return static_cast<float>(number) / 16384.0f;
}

struct tRenderSetup {
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::vector<tSampleData> probeSamples{};
    std::vector<tWavetableData> probeWaves{};
    // A folder whose bank files the instrument loads instead of the fixture set (linked, not
    // copied), such as the factory set the build wrote.
    std::string soundSetFolder{};
};

// Links the bank files (".smp", ".wvt", ".pth") of one folder into another (made when missing):
// an instrument that reads the second loads the first's set without a copy. False when a link
// could not be made.
bool linkSoundSet(const std::string& from, const std::string& to);

// A send effect that keeps what it is handed, both sides, and returns silence.
struct tTapSFX : CSFX {
    void process(float* left, float* right, int count) override;
    std::vector<float> heard[2];
};

class tRenderHarness {
public:
    explicit tRenderHarness(tRenderSetup setup = {});
    ~tRenderHarness();
    tRenderHarness(const tRenderHarness&) = delete;
    tRenderHarness& operator=(const tRenderHarness&) = delete;

    bool built() const { return instance && instance->built(); }
    std::string error() const;
    Ondrix& engine() { return instance->engine(); }
    InProcessHost& host() { return instance->host; }
    const tTempFolder& folder() const { return temp; }
    double sampleRate() const { return setup.sampleRate; }

    // The parameter index of a named parameter of channel ch (0..15), or of a global parameter for
    // ch -1, as the parameter names show it ("Osc.Mix", "Chan.Volume", "Master.Tune"); -1 when the
    // channel in its present mode has no such parameter.
    int paramIndex(int ch, const std::string& name);
    // Sets a parameter through the engine's setParam; an unknown name fails the test.
    void set(int ch, const std::string& name, float value);
    void setGlobal(const std::string& name, float value) { set(-1, name, value); }

    // Channel ch for steady measurements: no vibrato, and both send effects off.
    void setUpQuiet(int ch);
    // Send effect k (0 chorus, 1 reverb) replaced by a tap, and on.
    tTapSFX& tapSend(int k);
    // Renders and drops `samples` samples, so that the smoothed settings reach their values.
    void leadIn(int64_t samples = 4096);

    // The host's time information from the next block on; while playing, the position moves on
    // with every block rendered. Without a call the host gives none (120 beats per minute).
    void setTime(double tempo, double ppq, bool playing);

    // A MIDI message at an absolute sample position (counted from the first sample rendered),
    // delivered in the host's event list of the block that holds it.
    void midi(int64_t at, uint8_t status, uint8_t data1, uint8_t data2);
    // An engine call at an absolute sample position: the block before it ends there, so the call
    // falls between two sub-blocks exactly at that sample. A position already passed runs before
    // the next sample.
    void at(int64_t at, std::function<void(Ondrix&)> action);

    // Renders the next `samples` samples in the host's blocks (split where calls are due).
    tRenderOutput render(int64_t samples);
    // Samples rendered so far.
    int64_t position() const { return rendered; }

private:
    struct tCall {
        int64_t at;
        std::function<void(Ondrix&)> action;
    };
    struct tMessage {
        int64_t at;
        uint8_t bytes[3];
    };

    void giveTime();

    tRenderSetup setup;
    tTempFolder temp;
    std::unique_ptr<tEngineInstance> instance;
    std::deque<tCall> calls; // by position, then in the order they were queued
    std::vector<tMessage> messages;
    int64_t rendered = 0;
    bool timeGiven = false;
    double tempo = 120.0;
    double ppq = 0.0;
    bool playing = false;
};
