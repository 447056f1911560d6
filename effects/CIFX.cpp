/*
 * Default behaviour of the insert-effect base. The setters only store the rate, tempo, position,
 * targets and wet-only switch, and process() does no audio work beyond marking the effect as not
 * clean. init, prepare and calc route to their common parts. The protected helpers let a kind skip
 * clearing when it is already clean, and recompute only when the tempo or position really changed.
 */
#include "effects/CIFX.h"

#include <algorithm>

CIFX::~CIFX() = default;

void CIFX::commonInit() {
    clean = true;
}

void CIFX::init() {
    commonInit();
}

void CIFX::setSampleRate(float rate) {
    sampleRate = rate;
}

void CIFX::setBPM(double newBPM) {
    bpm = newBPM;
}

void CIFX::setPPQ(double position) {
    ppq = position;
}

void CIFX::value2string(int index, float value, char* text) {
    if (isParamIndex(index, numParams)) efxText(text, "%.1f", value);
}

void CIFX::getParamDisplay(int index, char* text) {
    if (isParamIndex(index, numParams)) value2string(index, target[index], text);
}

void CIFX::setParamValue(const float* values) {
    std::copy_n(values, numParams, target);
}

void CIFX::setWetOnly(bool on) {
    wetOnly = on;
}

void CIFX::commonPrepare() {
    clean = true;
}

void CIFX::prepare() {
    commonPrepare();
}

void CIFX::commonCalc() {}

void CIFX::calc() {
    commonCalc();
}

void CIFX::process(float*, float*, int) {
    clean = false;
}

bool CIFX::beginInit() {
    if (clean) return false;
    commonInit();
    return true;
}

bool CIFX::storeSyncedBPM(double newBPM) {
    // Example: a host tempo of 30 is stored as 40, and a second 30 then compares equal and returns
    // false.
    const double clamped = std::max(40.0, newBPM);
    if (clamped == bpm) return false;
    bpm = clamped;
    return true;
}

bool CIFX::storePPQ(double position) {
    if (position == ppq) return false;
    ppq = position;
    return true;
}
