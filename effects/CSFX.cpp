#include "effects/CSFX.h"

#include "dsp/lookupTables.h"

#include <algorithm>

CSFX::~CSFX() = default;

void CSFX::commonInit() {
    clean = true;
}

void CSFX::init() {
    commonInit();
}

void CSFX::setSampleRate(float rate) {
    sampleRate = rate;
}

void CSFX::value2string(int index, float value, char* text) {
    if (isParamIndex(index, numParams)) efxText(text, "%.1f", value);
}

void CSFX::getParamDisplay(int index, char* text) {
    if (isParamIndex(index, numParams)) value2string(index, target[index], text);
}

void CSFX::setParamValue(const float* values) {
    std::copy_n(values, numParams, target);
}

void CSFX::commonPrepare() {
    clean = true;
}

void CSFX::prepare() {
    commonPrepare();
}

void CSFX::commonCalc() {}

void CSFX::calc() {
    commonCalc();
}

void CSFX::process(float*, float*, int) {
    clean = false;
}

bool CSFX::silentInput(const float* left, const float* right, int count) {
    if (!restAllowed || !belowSilenceFloor(left, count) || !belowSilenceFloor(right, count)) {
        silentSamples = 0;
        resting = false;
        return false;
    }
    silentSamples += count;
    return true;
}

bool CSFX::beginInit() {
    if (clean) return false;
    commonInit();
    return true;
}
