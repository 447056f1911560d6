#pragma once

// Measurements on a stereo processor in the way the engine drives it: blocks of at most 16
// samples, processed in place.

#include <functional>
#include <initializer_list>
#include <vector>

// Processes `count` samples of both channels in place.
using tStereoProcess = std::function<void(float* left, float* right, int count)>;

// Processes a whole signal in place in engine-sized blocks of 16 samples (the last may be shorter).
void processInBlocks(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right);
// The same in calls of the given lengths, taken in turn from the first again after the last: as
// hosts may call, shorter or longer than the engine's blocks.
void processInCalls(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right,
                    std::initializer_list<int> lengths);

struct tStereoGain {
    double left = 0.0;
    double right = 0.0;
};

struct tStereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// Gain of the processor for a sine of `hz` at `sampleRate`, fed to both channels: the sine runs
// for `warmUpSeconds` so filters and smoothed parameters settle, then the amplitude of the
// output's component at `hz` is compared with the input's over whole periods. Nonlinear
// processors see the sine at `amplitude`.
tStereoGain sineGain(const tStereoProcess& process, double hz, double sampleRate, double warmUpSeconds = 0.25,
                     double measureSeconds = 0.25, double amplitude = 0.5);

// The same gain in decibels.
double gainToDb(double gain);

// Processes `warmUp` samples of silence, so that smoothed parameters settle, then `input`, and
// returns the output of `input` alone (sample 0 is the first sample after the warm-up).
tStereoSignal renderAfterWarmUp(const tStereoProcess& process, int warmUp, tStereoSignal input);

// Response of the processor to a unit impulse on both channels after `warmUp` samples of
// silence, `length` samples from the impulse on.
tStereoSignal impulseResponse(const tStereoProcess& process, int length, int warmUp = 0);

// `length` samples of a sine of `hz` at `sampleRate`, starting at phase 0.
std::vector<float> sineSignal(double hz, double sampleRate, size_t length, double amplitude = 0.5);

// Output of the processor for `input`, fed to both channels.
tStereoSignal render(const tStereoProcess& process, const std::vector<float>& input);

// A signal of constant levels: `length` samples of each level in turn (a step, or several).
struct tLevel {
    float level;
    int length;
};
std::vector<float> levelSteps(std::initializer_list<tLevel> segments);

// Gain of the processor at every sample for a constant `level` on both channels: the output
// divided by the level, `length` samples long.
tStereoSignal gainEnvelope(const tStereoProcess& process, int length, float level = 1.0f);

// The largest magnitude of the samples [from, to) of `signal`; 0 when there are none.
float peakOf(const std::vector<float>& signal, size_t from, size_t to);

// Power of `signal` between `loHz` and `hiHz`: the summed squared magnitudes of the bins of one
// DFT over the whole signal that fall in the band, divided by the squared length.
double bandPower(const std::vector<float>& signal, double sampleRate, double loHz, double hiHz);

// The lag, 0..maxLag, at which `delayed` matches `reference` best: the peak of their
// cross-correlation.
int findDelay(const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag);
