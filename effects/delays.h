#pragma once

// The echo kinds "DELAY", "STEREO DELAY" and "PING-PONG DELAY". TIME names a note length, which
// becomes samples at the engine's tempo, so the echoes stay on the beat when the song's tempo
// changes. What is fed back passes a one-pole low-pass at 5,120 Hz on every round, so each repeat
// comes back duller than the one before and a long feedback does not pile up the highs.
// Parameters: 0 TIME, 1 FBK, 2 LEVEL.

#include "effects/CIFX.h"

#include <vector>

class CIFXDelayPr : public CIFX {
public:
    ~CIFXDelayPr() override;

    void setSampleRate(float rate) override;
    // The tempo counts from 40 bpm up; only a change of that value recomputes (and so restarts)
    // the echo, so a host that hands the same slow tempo every block still hears its echoes.
    void setBPM(double tempo) override;
    void value2string(int index, float value, char* text) override;
    // FBK is applied as 0.95 x its value, so echoes always die away; LEVEL is applied squared.
    void setParamValue(const float* values) override;
    // Allocates the two 6-second lines.
    void commonPrepare() override;
    // Derives the delay from TIME and the tempo and starts the echo afresh: the lines are heard
    // again only once a whole new delay time is written, so no echo of the old length comes out.
    void commonCalc() override;

protected:
    // The previous input and output of the feedback low-pass of one channel.
    struct tEchoFilter {
        float input = 0.0f;
        float output = 0.0f;
    };

    // Restarts the main lines: they are filled for one delay time before anything is read.
    void restartLines();
    // Restarts the lines and clears the low-pass memories: nothing of the old echoes remains.
    void clearEcho();
    // Per sample: slews FBK and LEVEL and wraps the position; the first wrap ends the first pass.
    void beginSample() {
        current[1] = slewPerSample(current[1], target[1]);
        current[2] = slewPerSample(current[2], target[2]);
        if (position >= delay) {
            position -= delay;
            firstPass = false;
        }
    }
    // Reads one channel's echo at the position through its low-pass and stores FBK x echo +
    // `feed` in its place. Only after the first pass.
    float echo(std::vector<float>& line, tEchoFilter& filter, float feed) {
        float& slot = line[static_cast<size_t>(position)];
        const float y = filterA * (slot + filter.input) + filterB * filter.output;
        filter.input = slot;
        filter.output = y;
        slot = current[1] * y + feed;
        return y;
    }
    // The dry part of an output sample; nothing when only the echoes are asked for.
    float dry(float x) const { return wetOnly ? 0.0f : x; }
    // The per-sample work of the three kinds. `feedRight(xR)` gives what enters the right chain:
    // the right input itself, or the input after a fixed delay. When `feedHeard`, that is also
    // heard on the right at LEVEL (the ping-pong's first right echo). The left echo is scaled by
    // `leftScale` besides LEVEL.
    template <class FeedRight>
    void runEchoes(float* left, float* right, int count, float leftScale, bool feedHeard,
                   FeedRight feedRight) {
        for (int i = 0; i < count; ++i) {
            beginSample();
            const float xL = left[i];
            const float xR = right[i];
            const float o = feedRight(xR);
            const float direct = feedHeard ? o : 0.0f;
            const float level = current[2];
            if (firstPass) {
                lineL[static_cast<size_t>(position)] = xL;
                lineR[static_cast<size_t>(position)] = o;
                left[i] = dry(xL);
                right[i] = dry(xR) + level * direct;
            } else {
                left[i] = dry(xL) + leftScale * level * echo(lineL, filterL, xL);
                const float fR = echo(lineR, filterR, o);
                right[i] = dry(xR) + level * (direct + fR);
            }
            ++position;
        }
    }

    std::vector<float> lineL;
    std::vector<float> lineR;
    int length = 0;   // of each line, in samples
    int position = 0; // of the next sample in both lines
    int delay = 0;    // in samples, 0..length
    bool firstPass = true;
    float filterA = 0.0f;
    float filterB = 0.0f;
    tEchoFilter filterL;
    tEchoFilter filterR;
};

class CIFXDelay : public CIFXDelayPr {
public:
    ~CIFXDelay() override;

    void init() override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;
};

// The right chain starts 7 ms late and the left echo is softer.
class CIFXStereoDelay : public CIFXDelayPr {
public:
    ~CIFXStereoDelay() override;

    void init() override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    tFixedDelay offset; // 7 ms between the right input and the right chain
};

// The right chain starts half a delay late, so its echoes fall between the left ones.
class CIFXPPDelay : public CIFXDelayPr {
public:
    ~CIFXPPDelay() override;

    void init() override;
    void prepare() override;
    void calc() override;
    void process(float* left, float* right, int count) override;

private:
    tFixedDelay half; // half a delay between the right input and the right chain
};
