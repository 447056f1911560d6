#pragma once

// A whole instrument for the tests of the sequencer and the arpeggiator: the render harness at
// 48 kHz, where a sixteenth at 120 beats per minute is 6,000 samples and the step grid falls on
// whole samples, a melody channel that sounds a constant level (so an onset is the first sample
// above silence), and a record of what the engine tells the editor.

#include "instrument/state/paramSpace.h"
#include "tests/support/engineFixture.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tPlayerRig {
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int64_t sixteenth = 6000; // samples at 120 beats per minute
    static constexpr int64_t eighth = 12000;
    static constexpr int constantWave = probeWave(1);

    tPlayerRig() : h(setup()) {
        if (!h.built()) return;
        // The shell's editor: a recorder of our own, to read the step reports.
        AEffEditor* old = h.engine().getEditor();
        h.engine().setEditor(new tEditorRecorder(notes));
        delete old;
    }

    // Channel ch on as a melody channel with the constant wave on oscillator 1 alone, no vibrato,
    // no sends, full level at once and the shortest release.
    void constantChannel(int ch) {
        h.set(ch, "Chan.On/off", 1.0f);
        h.set(ch, "Chan.Mode", 0.0f);
        h.setUpQuiet(ch);
        h.set(ch, "Osc.1.Wave", waveValue(constantWave));
        h.set(ch, "Osc.2.Wave", 0.0f);
        h.set(ch, "Osc.Mix", 0.0f);
        h.set(ch, "Filter.Mix", 0.0f);
        h.set(ch, "Amp.Env.A", 0.0f);
        h.set(ch, "Amp.Env.D", 1.0f);
        h.set(ch, "Amp.Env.S", 1.0f);
        h.set(ch, "Amp.Env.R", 0.0f);
        h.set(ch, "Key Range.Low", 0.0f);
        h.set(ch, "Key Range.High", 1.0f);
        h.set(ch, "Velocity Range.Low", 0.0f);
        h.set(ch, "Velocity Range.High", 1.0f);
    }

    // A step of lane `lane` of channel ch: a code -48..52 and a volume.
    void step(int ch, int lane, int s, int code, float volume) {
        const int index = prm::chanIndex(ch, prm::laneFirst + prm::laneSize * lane + 2 * s);
        h.engine().setParam(index, static_cast<float>(code + 48) / 100.0f);
        h.engine().setParam(index + 1, volume);
    }
    void lane(int ch, int lane, bool on, int base) {
        const int index = prm::chanIndex(ch, prm::laneFirst + prm::laneSize * lane + 2 * prm::laneSteps);
        h.engine().setParam(index, on ? 1.0f : 0.0f);
        h.engine().setParam(index + 1, static_cast<float>(base) / 132.0f);
    }

    // A key pressed or released at an absolute sample, as noteOn and noteOff take it.
    void press(int64_t at, int ch, int key, int velocity = 100) {
        h.at(at, [=](Ondrix& e) { e.noteOn(ch, ch, key, velocity, false, false, 0, -1); });
    }
    void release(int64_t at, int ch, int key) {
        h.at(at, [=](Ondrix& e) { e.noteOff(ch, ch, key, false); });
    }

    // The values of the reports of editor event `index`, oldest first.
    std::vector<float> reports(int index) const {
        std::vector<float> values;
        for (const tEditorNote& note : notes->entries())
            if (note.index == index) values.push_back(note.asFloat());
        return values;
    }

    // The note of the channel's newest voice, -1 without voices.
    int newestNote(int ch) {
        const tChanState& c = h.engine().stateLive.chan[ch];
        int note = -1;
        int32_t serial = -1;
        for (int i = 0; i < c.voiceCount; ++i)
            if (c.poly[i].serial > serial) {
                serial = c.poly[i].serial;
                note = c.poly[i].note;
            }
        return note;
    }

    tRenderHarness h;
    std::shared_ptr<tEditorNotes> notes = std::make_shared<tEditorNotes>();

private:
    static tRenderSetup setup() {
        tSampleData constant;
        constant.rate = 48000;
        constant.loopStart = 1;
        constant.frames.assign(256, 16384);
        tWavetableData wave;
        wave.name = "Constant";
        wave.regions = {{probeSampleBank, 0, 60, 127}};
        return {.sampleRate = sampleRate, .blockSize = 512, .probeSamples = {constant}, .probeWaves = {wave}};
    }
};

// The onsets of a signal: each first sample above silence after at least `gap` silent samples.
inline std::vector<int64_t> onsets(const std::vector<float>& signal, int64_t gap = 64) {
    std::vector<int64_t> found;
    int64_t quiet = gap;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::fabs(signal[i]) > silenceLevel) {
            if (quiet >= gap) found.push_back(static_cast<int64_t>(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// Each onset lies within [-16, 0] samples of its grid position first + k x spacing: a step is
// handled at the start of the sub-block (16 samples at most) whose end reaches it.
inline void expectOnGrid(const std::vector<int64_t>& found, int64_t first, int64_t spacing, size_t count) {
    EXPECT_EQ(found.size(), count);
    for (size_t k = 0; k < found.size(); ++k) {
        const int64_t grid = first + static_cast<int64_t>(k) * spacing;
        EXPECT_GE(found[k], grid - 16) << "onset " << k;
        EXPECT_LE(found[k], grid) << "onset " << k;
    }
}
