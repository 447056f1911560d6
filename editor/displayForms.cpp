/*
 * Turns a normalised value into the editor's label texts. Every integer form goes through scaled,
 * which clamps with unit and rounds halves away from zero; the text forms then map the integer to
 * notes, signed offsets or special words.
 */
#include "editor/displayForms.h"

#include "instrument/state/paramLocals.h"
#include "instrument/state/paramText.h"
#include "instrument/state/valueText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace displayForm {

namespace {

// The highest MIDI note; lane bases and roots above it name inputs or nothing.
constexpr int lastNote = 127;

std::string noteText(int n) {
    char text[kParamTextSize];
    valueText::putNote(text, n);
    return text;
}

// snprintf cuts a longer text to the buffer size rather than overrunning it.
std::string formatted(const char* format, int n) {
    char text[kParamTextSize];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

} // namespace

float unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// The value is clamped before multiplying, so the product stays within 0..scale. For example, v
// 0.5 with scale 127 gives 63.5, which rounds to 64.
int scaled(float v, int scale) {
    return static_cast<int>(valueText::roundAway(static_cast<double>(unit(v)) * scale));
}

std::string note(float v) {
    return noteText(scaled(v, lastNote));
}

std::string number(float v) {
    return formatted("%d", scaled(v, lastNote));
}

std::string semitones(float v) {
    // For example, v 1.0 gives 96 - 48 = 48, which prints as "+48".
    const int n = scaled(v, 96) - 48;
    return n == 0 ? std::string("0") : formatted("%+d", n);
}

std::string voiceLimit(float v) {
    const int n = scaled(v, 64);
    if (n == 0) return "LEG";
    if (n == 1) return "RET";
    return formatted("%d", n);
}

std::string masterVoiceLimit(float v) {
    return formatted("%d", scaled(v, prm::maxMasterVoices - 1) + 1);
}

std::string seqLength(float v) {
    return formatted("%d", scaled(v, 63) + 1);
}

std::string laneBase(float v) {
    const int n = scaled(v, 132);
    // Values above the last note count inputs from 1. For example, v 1.0 gives 132, which prints
    // as "IN5".
    return n <= lastNote ? noteText(n) : formatted("IN%d", n - lastNote);
}

std::string rootPitch(float v) {
    const int n = scaled(v, 128);
    return n <= lastNote ? noteText(n) : std::string("OFF");
}

std::string tuneHz(float v) {
    char text[kParamTextSize];
    valueText::putTune(text, unit(v));
    return text;
}

// NaN fails the comparison, so it gives 0.
float onOff(float v) {
    return v >= 0.5f ? 1.0f : 0.0f;
}

} // namespace displayForm
