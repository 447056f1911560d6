#pragma once

// The kinds an LFO moves: auto wah, chorus, flanger, phaser, tremolo and auto pan. Their rate is a
// note length at the song's tempo, and the LFO's phase follows the song position, so a sweep falls
// on the same beat each time the host plays a passage. The chorus alone takes its rate in hertz
// and runs free: its slow drift should thicken the sound, not pulse with the beat.

#include "effects/CIFX.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

// Tempo-synchronised LFO rate of the synced kinds.
struct tSyncedRate {
    float step = 0.0f;  // LFO steps (256ths of a cycle) per sample
    double beats = 1.0; // beats per cycle

    // Takes the beats from `table` at the rate target (1 beat while it is unset) and derives the
    // step; the LFO stands still until both the tempo and the sample rate are known.
    template <size_t N>
    void update(float rateTarget, const double (&table)[N], double bpm, float sampleRate) {
        beats = syncBeats(rateTarget, table);
        step = bpm > 0.0 && hasSampleRate(sampleRate) ? syncedStep(bpm, beats, sampleRate) : 0.0f;
    }
};

// The chorus's line (insert and send): 45 ms, read 30 ms ahead of the write position and swept
// by up to twice 7 ms: what is heard lags the input by 1 to 15 ms.
inline constexpr float kChorusLineMs = 45.0f;
inline constexpr float kChorusBaseMs = 30.0f;
inline constexpr float kChorusSweepMs = 7.0f;

// The chorus's free LFO step per sample (256ths of a cycle) for a RATE target: 0.1 Hz at 0,
// 20 Hz at 1; an unset target counts as its start value 0.5. 0 without a sample rate.
float chorusStep(float rateTarget, float sampleRate);
// "%.2f Hz" of the chorus rate that `value` selects.
void chorusRateText(char* text, float value);

// Two circular delay lines, one per channel, read at a distance behind the write position that
// an LFO sweeps. The insert chorus and flanger and the send chorus run on them.
class tCombLines {
public:
    // Sizes both lines for `lineMs` at `sampleRate`, zeroed; the read position starts `baseMs`
    // ahead of the write position on the circle, so the delay heard is the circle minus that,
    // less up to twice `sweepMs` at full width. Without a sample rate there are no lines.
    void prepare(float sampleRate, float lineMs, float baseMs, float sweepMs);
    void clear();
    // False until prepare had a sample rate: then nothing may be read or written.
    bool ready() const { return size > 3; }
    // Length L of the circle: positions 1..L are used, position 0 mirrors position L.
    int32_t circle() const { return size - 3; }

    // Brings a position that ran past the circle back to its start; when the write position
    // wraps, position L is copied to 0 so that reads just past the start interpolate across
    // the seam.
    void wrap() {
        const int32_t l = circle();
        if (readPos > l) readPos = 1;
        if (writePos > l) {
            for (auto& line : lines)
                line[0] = line[l];
            writePos = 1;
        }
    }
    // The send chorus's form of wrap(): both positions come back by the circle. Position 0 mirrors
    // position L at every read, also before the write position first comes round: the send
    // chorus stores through storeMirrored().
    void wrapPositions() {
        const int32_t l = circle();
        if (readPos > l) readPos -= l;
        if (writePos > l) writePos -= l;
    }
    // store() for the send chorus, keeping the mirror: only a store at L changes L, and only the
    // first store after prepare() lands on 0, which takes L back at once.
    void storeMirrored(int channel, float x) {
        float* const line = lines[channel].get();
        line[writePos] = x;
        const int32_t l = circle();
        if (writePos == l || writePos == 0) line[0] = line[l];
    }
    // The line of `channel` (0 left, 1 right) at the swept read point: the LFO value `lfo`
    // (-1..1) moves it by up to twice the sweep, scaled by `width` (0..1).
    float tap(int channel, float lfo, float width) const {
        const float l = static_cast<float>(circle());
        float p = (lfo + 1.0f) * sweep * width + static_cast<float>(readPos);
        if (p > l) p -= l;
        // The sweep is shorter than the circle, so one turn brings p back; the limit keeps the
        // read inside the line whatever the values.
        p = std::min(l, std::max(0.0f, p));
        const float* line = lines[channel].get();
        const auto i = static_cast<int32_t>(p);
        return line[i] + (line[i + 1] - line[i]) * (p - static_cast<float>(i));
    }
    void store(int channel, float x) { lines[channel][writePos] = x; }
    // Both positions moved on by `count` samples as wrapPositions() and advance() move them, the
    // lines untouched: for a send chorus at rest, whose lines hold only silence. The read point's
    // rounding depends on where on the circle it lies, so the positions keep to the same samples.
    void skipMirrored(int count) {
        const int32_t l = circle();
        readPos = skipped(readPos, count, l);
        writePos = skipped(writePos, count, l);
    }
    void advance() {
        ++writePos;
        ++readPos;
    }

private:
    // A position after `count` steps of wrapPositions() and advance(): up to L + 1 it moves on by
    // one a step, and from there round 2..L + 1, one circle L long.
    static int32_t skipped(int32_t pos, int count, int32_t l) {
        if (pos > l + 1) {
            for (int k = 0; k < count; ++k)
                pos = (pos > l ? pos - l : pos) + 1;
            return pos;
        }
        const int64_t to = static_cast<int64_t>(pos) + count;
        if (to <= l + 1) return static_cast<int32_t>(to);
        return static_cast<int32_t>(2 + (to - 2) % l);
    }

    std::unique_ptr<float[]> lines[2];
    int32_t size = 0; // entries per line: the circle, the mirror at 0 and two guards
    int32_t writePos = 0;
    int32_t readPos = 0;
    float sweep = 0.0f; // samples of sweep per unit of (lfo + 1) at full width
};

// ---- Auto wah ---------------------------------------------------------------------------------

class CIFXWahPr : public CIFX {
public:
    ~CIFXWahPr() override;
};

// A resonant band-pass (the difference of two resonant low-pass sections) whose centre (CENTR)
// the LFO sweeps by up to WIDTH at a synced RATE; the right channel runs 1/64 cycle later.
class CIFXAutoWah : public CIFXWahPr {
public:
    ~CIFXAutoWah() override;
    void init() override;
    void setSampleRate(float rate) override;
    void setBPM(double bpm) override;
    void setPPQ(double ppq) override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    tEfxPhase phase[2];
    tSyncedRate rate;
    tLowPassState lower[2];
    tLowPassState upper[2];
};

// ---- Chorus and flanger -----------------------------------------------------------------------

// The delay-line kinds: a line per channel of `lineMs`, read `baseMs` ahead of the write
// position and swept by up to twice `sweepMs`.
class CIFXCombPr : public CIFX {
public:
    ~CIFXCombPr() override;
    void init() override;
    void setSampleRate(float rate) override;
    void setParamValue(const float* values) override;
    void prepare() override;

protected:
    CIFXCombPr(float lineMs, float baseMs, float sweepMs)
        : lineMs(lineMs), baseMs(baseMs), sweepMs(sweepMs) {}
    // Runs the lines over the block: `mix(x, y, amount)` gets the input, the swept line output
    // and the slewed third parameter, and returns the value to store in the line and the output.
    template <class Mix> void processLines(float* left, float* right, int count, Mix mix);

    tCombLines lines;
    tEfxPhase phase[2];
    tSyncedRate rate; // the chorus uses only the step, in hertz

private:
    const float lineMs;
    const float baseMs;
    const float sweepMs;
};

// Mixes a line swept between 1 and 15 ms into the input by DEPTH, at a free RATE in hertz; the
// right channel's LFO runs a quarter cycle after the left.
class CIFXChorus : public CIFXCombPr {
public:
    CIFXChorus();
    ~CIFXChorus() override;
    void value2string(int index, float value, char* text) override;
    void calc() override;
    void process(float* left, float* right, int count) override;
};

// Averages the input with a line swept between 1 and 7 ms and fed back by FBK, at a synced
// RATE; the right channel's LFO runs half a cycle after the left.
class CIFXFlanger : public CIFXCombPr {
public:
    CIFXFlanger();
    ~CIFXFlanger() override;
    void setBPM(double bpm) override;
    void setPPQ(double ppq) override;
    void value2string(int index, float value, char* text) override;
    void calc() override;
    void process(float* left, float* right, int count) override;
};

// ---- Phaser -----------------------------------------------------------------------------------

// Four first-order all-pass stages whose corner the LFO sweeps from 50 Hz up by WIDTH x 8 kHz,
// mixed with the input, with feedback (FBK) around the stages; the right channel's LFO runs
// half a cycle after the left.
class CIFXPhaser : public CIFX {
public:
    ~CIFXPhaser() override;
    void init() override;
    void setSampleRate(float rate) override;
    void setBPM(double bpm) override;
    void setPPQ(double ppq) override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    static constexpr int numStages = 4;
    float stageOut[2][numStages] = {};
    float stageIn[2][numStages] = {};
    tEfxPhase phase[2];
    tSyncedRate rate;
};

// ---- Tremolo and auto pan ---------------------------------------------------------------------

// A gain that follows one of four LFO waves (WAVE) at a synced RATE by DEPTH.
class CIFXVibratoPr : public CIFX {
public:
    ~CIFXVibratoPr() override;
    void init() override;
    void setSampleRate(float rate) override;
    void setBPM(double bpm) override;
    void setPPQ(double ppq) override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void calc() override;

protected:
    // The chosen wave (-1..1) at the current position, read once per call; the phase then
    // advances by the `count` samples of the call. An unset WAVE gives 0.
    float readWave(int count);

    tEfxPhase phase;
    tSyncedRate rate;
    float gain = 0.5f;
};

// Both channels follow the gain, which swings from 1 down to 1 - DEPTH.
class CIFXTremolo : public CIFXVibratoPr {
public:
    ~CIFXTremolo() override;
    void process(float* left, float* right, int count) override;
};

// The gain moves the signal between the channels, around the centre by DEPTH.
class CIFXAutoPan : public CIFXVibratoPr {
public:
    ~CIFXAutoPan() override;
    void process(float* left, float* right, int count) override;
};
