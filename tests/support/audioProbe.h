#pragma once

// Measurements on a stereo processor in the way the engine drives it: blocks of at most 16
// samples, processed in place.

#include <functional>
#include <vector>

// Processes `count` samples of both channels in place.
using tStereoProcess = std::function<void(float* left, float* right, int count)>;

struct tStereoGain {
    double left = 0.0;
    double right = 0.0;
};

struct tStereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// Processes whole signals in place, in blocks of 16 samples as the engine calls its effects.
void processInBlocks(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right);

// Gain of the processor for a sine of `hz` at `sampleRate`, fed to both channels: the sine runs
// for `warmUpSeconds` so filters and smoothed parameters settle, then the amplitude of the
// output's component at `hz` is compared with the input's over whole periods.
tStereoGain sineGain(const tStereoProcess& process, double hz, double sampleRate, double warmUpSeconds = 0.25,
                     double measureSeconds = 0.25);

// The same gain in decibels.
double gainToDb(double gain);

// Response of the processor to a unit impulse at sample 0 on the chosen channels, `length`
// samples long.
tStereoSignal impulseResponse(const tStereoProcess& process, int length, bool impulseLeft = true,
                              bool impulseRight = true);

// Gain of the processor at every sample for a constant `level` on both channels: the output
// divided by the level, `length` samples long.
tStereoSignal gainEnvelope(const tStereoProcess& process, int length, float level = 1.0f);

// Power of `signal` between `loHz` and `hiHz`: the summed squared magnitudes of the bins of one
// DFT over the whole signal that fall in the band, divided by the squared length.
double bandPower(const std::vector<float>& signal, double sampleRate, double loHz, double hiHz);

// The lag, 0..maxLag, at which `delayed` matches `reference` best: the peak of their
// cross-correlation.
int findDelay(const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag);
