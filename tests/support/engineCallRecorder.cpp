/*
 * Implements the recorder declared in the header. Each hook method builds a tEngineCall with
 * makeCall, fills the fields its kind uses and appends it to calls. Sequencer ticks then run onSeq
 * and renderer calls run onRender; midi and sysEx run no callback. melody and drum share render,
 * which keeps only the pointers of each stereo pair. text() and texts() turn recorded calls into
 * strings for comparisons, with MIDI and SysEx bytes written as spaced hex.
 */
#include "tests/support/engineCallRecorder.h"

#include "instrument/Ondrix.h"

#include <algorithm>
#include <cstdio>

namespace {

// Two uppercase hex digits per byte, separated by single spaces: {0xB0, 0x07, 0x64} gives "B0 07
// 64", and an empty vector gives an empty string.
std::string hexBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", b);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// chan defaults to -1, so a sysEx call, which has no channel, keeps the same value a default
// tEngineCall has.
tEngineCall makeCall(tEngineCall::tKind kind, const Ondrix& instance, int chan = -1) {
    tEngineCall call;
    call.kind = kind;
    call.instance = &instance;
    call.chan = chan;
    return call;
}

// Copies the two pointers of a stereo pair, not the samples; a null pair leaves the destination's
// nulls, which is how a call shows that no pair was handed over.
void copyPair(float** from, float* (&to)[2]) {
    if (!from) return;
    to[0] = from[0];
    to[1] = from[1];
}

} // namespace

std::string tEngineCall::text() const {
    const auto args = [](const char* name, int a, int b) {
        return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
    };
    switch (kind) {
    case tKind::seq:
        return args("seq", chan, count);
    case tKind::melody:
        return args("melody", chan, count);
    case tKind::drum:
        return args("drum", chan, count);
    case tKind::midi:
        return "midi(" + hexBytes(bytes) + ")";
    case tKind::sysEx:
        return "sysEx(" + hexBytes(bytes) + ")";
    }
    // Reached only for a kind value outside the enumerators.
    return "?";
}

tEngineCallRecorder::tEngineCallRecorder() {
    // The hook is set, not added: a second recorder replaces this one, and either destructor
    // leaves no hook installed at all.
    setEngineCallHook(this);
}

tEngineCallRecorder::~tEngineCallRecorder() {
    setEngineCallHook(nullptr);
}

// A linear filter over calls that keeps the recording order; an empty kinds list returns nothing.
std::vector<std::string> tEngineCallRecorder::texts(std::initializer_list<tEngineCall::tKind> kinds) const {
    std::vector<std::string> result;
    for (const tEngineCall& call : calls)
        if (std::find(kinds.begin(), kinds.end(), call.kind) != kinds.end()) result.push_back(call.text());
    return result;
}

void tEngineCallRecorder::seq(Ondrix& instance, int chan, int count) {
    tEngineCall call = makeCall(tEngineCall::tKind::seq, instance, chan);
    call.count = count;
    calls.push_back(std::move(call));
    // The callback runs after the push, so it can read calls and find this tick already last.
    if (onSeq) onSeq(instance, chan, count);
}

void tEngineCallRecorder::melody(Ondrix& instance, int chan, float** bus, int count, float** chorus,
                                 float** reverb) {
    render(tEngineCall::tKind::melody, instance, chan, bus, count, chorus, reverb);
}

void tEngineCallRecorder::drum(Ondrix& instance, int chan, float** bus, int count, float** chorus,
                               float** reverb) {
    render(tEngineCall::tKind::drum, instance, chan, bus, count, chorus, reverb);
}

void tEngineCallRecorder::render(tEngineCall::tKind kind, Ondrix& instance, int chan, float** bus, int count,
                                 float** chorus, float** reverb) {
    tEngineCall call = makeCall(kind, instance, chan);
    call.count = count;
    copyPair(bus, call.bus);
    copyPair(chorus, call.chorus);
    copyPair(reverb, call.reverb);
    calls.push_back(std::move(call));
    // onRender gets the engine's own pointer arrays rather than the recorded copies, so what it
    // writes lands in the block being rendered.
    if (onRender) onRender(chan, bus, count, chorus, reverb);
}

void tEngineCallRecorder::midi(Ondrix& instance, int chan, int type, int data1, int data2) {
    tEngineCall call = makeCall(tEngineCall::tKind::midi, instance, chan);
    // The status byte is the type ORed with the channel, and every value is cut to a byte: type
    // 0xB0 on chan 0 with data 7 and 100 records "B0 07 64".
    call.bytes = {static_cast<uint8_t>(type | chan), static_cast<uint8_t>(data1),
                  static_cast<uint8_t>(data2)};
    calls.push_back(std::move(call));
}

void tEngineCallRecorder::sysEx(Ondrix& instance, const uint8_t* data, std::size_t length) {
    tEngineCall call = makeCall(tEngineCall::tKind::sysEx, instance);
    // Copies length bytes from data; a length of 0 records an empty message.
    call.bytes.assign(data, data + length);
    calls.push_back(std::move(call));
}
