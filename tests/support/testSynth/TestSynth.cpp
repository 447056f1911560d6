/*
 * Implements the test sine instrument. processEvents copies each block's MIDI into a fixed queue.
 * processReplacing clears all outputs, writes the tempo and position probes, then renders the
 * voices up to each queued event's sample, applies that event, and renders on to the block's end.
 * Note-ons take a free voice out of sixteen, and controller 1 becomes host automation of the tone
 * parameter. Suspend empties the queue and mutes rendering until resume. Parameters are kept
 * within 0..1, and the chunk is the raw parameter array.
 */
#include "tests/support/testSynth/TestSynth.h"

#include "platform/vst24/vstEntry.h"
#include "platform/vst24/vstEvents.h"
#include "platform/vst24/vstText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

TestSynth::TestSynth(audioMasterCallback hostCallback) : AudioEffectX(hostCallback, 1, kParamCount) {
    setUniqueID(kUniqueId);
    setNumInputs(0);
    setNumOutputs(kOutputs);
    isSynth();
    canProcessReplacing();
    programsAreChunks();
}

void TestSynth::suspend() {
    suspended = true;
    pendingCount = 0;
}

// Events are asked for again on every resume; suspended starts true, so blocks before the first
// resume are silent.
void TestSynth::resume() {
    wantEvents();
    suspended = false;
}

int32_t TestSynth::processEvents(const VstEvents* events) {
    // Each call replaces the queue, so only the last list handed over before a block is played.
    pendingCount = 0;
    if (suspended) return 1; // a list handed over while suspended is never played
    // Events beyond the 512 queue slots are dropped; events that vstMidiEvent does not give as
    // MIDI are skipped.
    for (int32_t i = 0; i < vstEventCount(events) && pendingCount < static_cast<int32_t>(pending.size());
         ++i) {
        const VstMidiEvent* midi = vstMidiEvent(vstEventAt(events, i));
        if (!midi) continue;
        pending[static_cast<std::size_t>(pendingCount++)] = {
            midi->deltaFrames, static_cast<uint8_t>(midi->midiData[0]),
            static_cast<uint8_t>(midi->midiData[1] & 0x7F), static_cast<uint8_t>(midi->midiData[2] & 0x7F)};
    }
    return 1;
}

void TestSynth::execute(const PendingEvent& event) {
    // The channel nibble is masked off, so notes on every channel play the same way.
    const int kind = event.status & 0xF0;
    // A note-on with velocity 0 falls through to the note-off branch below.
    if (kind == 0x90 && event.data2 > 0) {
        Voice* voice = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return v.note < 0; });
        // With all sixteen voices busy the new note is dropped, not stolen.
        if (voice == voices.end()) return;
        voice->note = event.data1;
        voice->phase = 0.25; // starts at its peak, so the onset shows on its own sample
        // Equal temperament from A4: key 69 gives 440 Hz, so at 44100 Hz the step is 440 / 44100 ≈
        // 0.00998 cycles per sample; key 81 doubles it.
        voice->step = 440.0 * std::pow(2.0, (event.data1 - 69) / 12.0) / getSampleRate();
        voice->level = event.data2 / 127.0f;
    } else if (kind == 0x80 || kind == 0x90) {
        // Frees every voice on that key, whatever the channel.
        for (Voice& voice : voices)
            if (voice.note == event.data1) voice.note = -1;
    } else if (kind == 0xB0 && event.data1 == 1) {
        // Goes through the host's automation, not just params: data2 64 sets tone to 64 / 127 ≈
        // 0.504.
        setParameterAutomated(kParamTone, event.data2 / 127.0f);
    }
}

void TestSynth::renderVoices(float* left, float* right, int32_t from, int32_t to) {
    for (Voice& voice : voices) {
        if (voice.note < 0) continue;
        // With the default gain 0.5, velocity 127 peaks at 0.5; voices add up, so several notes
        // can exceed 1.
        const float gain = voice.level * params[kParamGain];
        for (int32_t i = from; i < to; ++i) {
            const float s = gain * static_cast<float>(std::sin(2.0 * std::numbers::pi * voice.phase));
            left[i] += s;
            right[i] += s;
            voice.phase += voice.step;
            // Phase stays in [0, 1), so it does not lose precision over long renders.
            voice.phase -= std::floor(voice.phase);
        }
    }
}

void TestSynth::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    const auto frames = static_cast<std::size_t>(sampleFrames);
    // Cleared first, so a suspended block and any range with no voices read as exact zeros.
    for (int32_t out = 0; out < kOutputs; ++out)
        std::memset(outputs[out], 0, frames * sizeof(float));
    if (suspended) return;

    const VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
    // At 120 BPM this probe reads 0.12.
    const float tempoProbe = !time                            ? -1.0f
                             : (time->flags & kVstTempoValid) ? float(time->tempo / 1000.0)
                                                              : 0.0f;
    const float positionProbe = time && (time->flags & kVstPpqPosValid) ? float(time->ppqPos / 1000.0) : 0.0f;
    std::fill(outputs[2], outputs[2] + frames, tempoProbe);
    std::fill(outputs[3], outputs[3] + frames, positionProbe);

    // Events are sorted by the host; each one takes effect on its own sample.
    int32_t position = 0;
    for (int32_t i = 0; i < pendingCount; ++i) {
        // Clamping keeps an event inside the block and never before the previous one; with 512
        // frames, events at 100 and 300 render 0–100, apply, 100–300, apply, then 300–512. A delta
        // past the block takes effect at its end.
        const int32_t at = std::clamp(pending[static_cast<std::size_t>(i)].delta, position, sampleFrames);
        renderVoices(outputs[0], outputs[1], position, at);
        position = at;
        execute(pending[static_cast<std::size_t>(i)]);
    }
    renderVoices(outputs[0], outputs[1], position, sampleFrames);
    // Emptied, so the next block does not replay these events.
    pendingCount = 0;
}

void TestSynth::setParameter(int32_t index, float value) {
    // Non-finite values are ignored and leave the parameter unchanged; others are clamped to 0..1.
    if (index >= 0 && index < kParamCount && std::isfinite(value))
        params[static_cast<std::size_t>(index)] = std::clamp(value, 0.0f, 1.0f);
}

float TestSynth::getParameter(int32_t index) {
    return index >= 0 && index < kParamCount ? params[static_cast<std::size_t>(index)] : 0.0f;
}

void TestSynth::getParameterName(int32_t index, char* text) {
    vstCopyText(text, index == kParamGain ? "Gain" : index == kParamTone ? "Tone" : "", kVstParamTextSize);
}

void TestSynth::getParameterLabel(int32_t index, char* text) {
    vstCopyText(text, index == kParamGain ? "x" : "", kVstParamTextSize);
}

void TestSynth::getParameterDisplay(int32_t index, char* text) {
    std::snprintf(text, kVstParamTextSize, "%.2f", static_cast<double>(getParameter(index)));
}

void TestSynth::getProgramName(char* text) {
    vstCopyText(text, "Sine", kVstProgramNameSize);
}

int32_t TestSynth::getChunk(void** data, bool isPreset) {
    (void)isPreset;
    *data = params.data();
    // The host is given a pointer into the live array, not a copy.
    return static_cast<int32_t>(sizeof(params));
}

int32_t TestSynth::setChunk(const void* data, int32_t byteSize, bool isPreset) {
    (void)isPreset;
    // Any other size is refused with 0, and every parameter is left unchanged.
    if (byteSize != static_cast<int32_t>(sizeof(params))) return 0;
    std::array<float, kParamCount> stored{};
    // Copying into a local array means the host's buffer need not be aligned for floats; going
    // through setParameter applies the same clamping and non-finite check to stored values.
    std::memcpy(stored.data(), data, sizeof(stored));
    for (int32_t i = 0; i < kParamCount; ++i)
        setParameter(i, stored[static_cast<std::size_t>(i)]);
    return 1;
}

bool TestSynth::getEffectName(char* name) {
    vstCopyText(name, "Test Synth", kVstEffectNameSize);
    return true;
}

bool TestSynth::getVendorString(char* text) {
    vstCopyText(text, "Kestrova", kVstVendorTextSize);
    return true;
}

bool TestSynth::getProductString(char* text) {
    vstCopyText(text, "Test Synth", kVstVendorTextSize);
    return true;
}

int32_t TestSynth::canDo(const char* text) {
    for (const char* yes : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
        if (std::strcmp(text, yes) == 0) return 1;
    // Any text other than the three above is answered with -1.
    return -1;
}
