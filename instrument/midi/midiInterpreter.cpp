/*
 * Turns channel messages and a few system-exclusive messages into changes of the engine's state.
 * executeMIDIMessage builds a short-lived tInterpreter for each message. execute picks the channel
 * range and applies the message's fixed meaning: notes, bend, controllers, RPN/NRPN data entry or
 * program changes. It then hands coded values to learnAndDispatch, which may learn the code and
 * then drives every parameter assigned to it. Per-channel controller state lives in the
 * environment's tChanMIDI array, so nothing is kept between messages.
 */
#include "instrument/midi/midiInterpreter.h"

#include "instrument/engineState.h"
#include "instrument/files/config.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int noNumber = 0x7F7F; // no RPN or NRPN selected

enum class tLaw { msb, msbOver24, coarse, modDepth, vibratoDepth };

// Maps the data-entry bytes onto a parameter value, which dataEntry then clamps to 0..1. msbOver24
// with msb 12 gives 0.5. coarse gives 0 at msb 16, 0.5 at 64 and 1 at 112, and bytes outside those
// clamp. modDepth with msb 8 and lsb 0 gives sqrt(8/32) = 0.5 and reaches 1 at msb 32.
// vibratoDepth tops out near 0.18, sqrt(1/32), at msb 127.
float dataEntryValue(tLaw law, int msb, int lsb) {
    switch (law) {
    case tLaw::msb:
        return static_cast<float>(msb) / 127.0f;
    case tLaw::msbOver24:
        return static_cast<float>(msb) / 24.0f;
    case tLaw::coarse:
        return static_cast<float>(msb - 16) / 96.0f;
    case tLaw::modDepth:
        return std::sqrt((static_cast<float>(msb) + static_cast<float>(lsb) / 128.0f) / 32.0f);
    case tLaw::vibratoDepth:
        return std::sqrt(static_cast<float>(msb) / 127.0f / 32.0f);
    }
    return 0.0f;
}

// One data-entry target: the RPN or NRPN number that selects it, the channel mode it requires, the
// channel-local parameter it writes and how the bytes are scaled.
struct tEntryRow {
    int number;
    int mode; // -1 any
    int local;
    tLaw law;
};

constexpr tEntryRow rpnRows[] = {
    {0x0000, chanModeMelody, prm::bendRange, tLaw::msbOver24},
    {0x0002, -1, prm::chanTranspose, tLaw::coarse},
    {0x0005, chanModeMelody, prm::oscLFOAmount, tLaw::modDepth},
};

constexpr tEntryRow nrpnMelodyRows[] = {
    {0x0108, chanModeMelody, prm::lfoRate, tLaw::msb},
    {0x0109, chanModeMelody, prm::oscLFOAmount, tLaw::vibratoDepth},
    {0x010A, chanModeMelody, prm::lfoDelayTime, tLaw::msb},
    {0x0120, chanModeMelody, prm::filterCutoff, tLaw::msb},
    {0x0121, chanModeMelody, prm::filterResonance, tLaw::msb},
    {0x0163, chanModeMelody, prm::ampEnvAttack, tLaw::msb},
    {0x0164, chanModeMelody, prm::ampEnvDecay, tLaw::msb},
    {0x0165, chanModeMelody, prm::ampEnvSustain, tLaw::msb},
    {0x0166, chanModeMelody, prm::ampEnvRelease, tLaw::msb},
};

// Drum rows: the NRPN's MSB names the field, its LSB the note of the slot. `local` is the field
// of slot 0.
constexpr tEntryRow nrpnDrumRows[] = {
    {0x14, chanModeDrum, prm::drumCutoff, tLaw::msb},
    {0x15, chanModeDrum, prm::drumResonance, tLaw::msb},
    {0x16, chanModeDrum, prm::drumAttack, tLaw::msb},
    {0x17, chanModeDrum, prm::drumRelease, tLaw::msb},
    {0x18, chanModeDrum, prm::drumSemitone, tLaw::coarse},
    {0x19, chanModeDrum, prm::drumFinetone, tLaw::msb},
    {0x1A, chanModeDrum, prm::drumVolume, tLaw::msb},
    {0x1C, chanModeDrum, prm::drumPan, tLaw::msb},
    {0x1D, chanModeDrum, prm::drumSendReverb, tLaw::msb},
    {0x1E, chanModeDrum, prm::drumSendChorus, tLaw::msb},
};

struct tRange {
    int first;
    int last;
    bool holds(int ch) const { return ch >= first && ch <= last; }
};

class tInterpreter {
public:
    tInterpreter(tMIDIEnv& env, bool learn)
        : env(env), midi(env.midiState()), live(env.liveState()), learn(learn) {}

    void execute(const tMIDIMessage& m);
    void sysEx(const uint8_t* d, std::size_t size);

private:
    void controlChange(int mc, tRange range, int cc, int value);
    void dataEntry(tRange range, int lsb);
    void dataEntry(int ch, int lsb);
    void programChange(int mc, int program);
    void sostenuto(int ch, int value);
    void learnAndDispatch(tRange range, int code, float v);
    void dispatch(tRange range, int code, float v);

    tMIDIEnv& env;
    tChanMIDI* midi;
    tEngineState& live;
    bool learn;
};

// The type arrives with the channel nibble stripped, so 0xF0 system messages fall outside
// 0x80..0xE0 and are dropped here.
void tInterpreter::execute(const tMIDIMessage& m) {
    if (m.type < 0x80 || m.type > 0xE0) return;
    int mc = m.chan;
    // In priority mode every message goes to the edited channel, whatever channel it arrived on.
    if (live.priorityMode) mc = std::clamp(env.editedChan(), 0, prm::numChans - 1);
    tRange range{mc, mc};
    // A controller on a channel in poly mode acts on that channel alone; CC 126 and 127 are left
    // out so that switching the mode still reaches every linked channel.
    const bool polyControl = m.type == 0xB0 && m.data1 != 126 && m.data1 != 127 && midi[mc].polyMode;
    if (!polyControl) env.linkedChans(mc, &range.first, &range.last);
    for (int ch = range.first; ch <= range.last; ++ch)
        env.notify(evChanLamp + ch);

    const int d1 = m.data1;
    const int d2 = m.data2;
    switch (m.type) {
    case 0x80:
        env.noteOff(range.first, range.last, d1);
        learnAndDispatch(range, midiCodeNoteOffVelocity, static_cast<float>(d2) / 127.0f);
        break;
    case 0x90:
        // A note-on without velocity is the usual way to send a note-off.
        if (d2 == 0) {
            env.noteOff(range.first, range.last, d1);
            // Passed as velocity 0 so that assignments see the same source code as for a real
            // note-off.
            learnAndDispatch(range, midiCodeNoteOffVelocity, 0.0f);
        } else {
            env.noteOn(range.first, range.last, d1, d2);
            learnAndDispatch(range, midiCodeNoteOnVelocity, static_cast<float>(d2) / 127.0f);
        }
        break;
    case 0xA0:
        // Polyphonic pressure reads the second data byte and channel pressure at 0xD0 reads the
        // first, but both feed one source code.
        learnAndDispatch(range, midiCodeAftertouch, static_cast<float>(d2) / 127.0f);
        break;
    case 0xB0:
        controlChange(mc, range, d1, d2);
        break;
    case 0xC0:
        programChange(mc, d1);
        break;
    case 0xD0:
        learnAndDispatch(range, midiCodeAftertouch, static_cast<float>(d1) / 127.0f);
        break;
    case 0xE0: {
        // The LSB comes first: d1 0 and d2 64 give 8,192, the centre, where v is 0.5; at the top v
        // is 16,383/16,384, so it never quite reaches 1.
        const int bend = d2 * 128 + d1;
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].pitchBend = bend;
        const float v = static_cast<float>(bend) / 16384.0f;
        if (range.holds(env.editedChan())) env.notify(evPitchWheel, v);
        learnAndDispatch(range, midiCodePitchBend, v);
        break;
    }
    default:
        break;
    }
}

// Cases that return have only their fixed meaning. Cases that break also drive assignments through
// learnAndDispatch, and so does every unlisted controller.
void tInterpreter::controlChange(int mc, tRange range, int cc, int value) {
    const tConfig& config = env.configuration();
    switch (cc) {
    // Bank select is stored only on the message's channel, which is where programChange reads it.
    case 0:
        midi[mc].bankMSB = value;
        return;
    case 32:
        midi[mc].bankLSB = value;
        return;
    case 1:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].modulation = value;
        if (range.holds(env.editedChan())) env.notify(evModWheel, static_cast<float>(value) / 127.0f);
        break;
    case 6:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].dataEntry = value;
        // A new MSB is applied at once with LSB 0; a following CC 38 applies it again with the
        // real LSB.
        dataEntry(range, 0);
        break;
    case 7:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].midiVolume[1] = static_cast<float>(value);
        break;
    case 10:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].midiPan[1] = static_cast<float>(value);
        break;
    case 11:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].midiExpression[1] = static_cast<float>(value);
        break;
    case 38:
        dataEntry(range, value);
        break;
    case 64:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].sustain = value > 63 ? 1 : 0;
        break;
    case 66:
        for (int ch = range.first; ch <= range.last; ++ch)
            sostenuto(ch, value);
        break;
    case 98:
    case 99:
    case 100:
    case 101:
        // CC 99 and 101 write the high byte, CC 98 and 100 the low byte. Starting from 0x7F7F, CC
        // 101 = 0 gives 0x007F, and CC 100 = 0 then gives 0x0000. Selecting one kind resets the
        // other to none, so only the kind chosen last is live. It also zeroes the stored MSB so
        // that an old value is not reused.
        for (int ch = range.first; ch <= range.last; ++ch) {
            tChanMIDI& c = midi[ch];
            const bool nrpn = cc < 100;
            int& number = nrpn ? c.nrpn : c.rpn;
            number = (cc & 1) ? (value << 8) | (number & 0xFF) : (number & 0xFF00) | value;
            (nrpn ? c.rpn : c.nrpn) = noNumber;
            c.dataEntry = 0;
        }
        break;
    case 120:
        for (int ch = range.first; ch <= range.last; ++ch)
            env.allSoundOff(ch);
        return;
    case 121:
        for (int ch = range.first; ch <= range.last; ++ch)
            env.resetControls(ch);
        return;
    case 123:
        for (int ch = range.first; ch <= range.last; ++ch)
            env.allNotesOff(ch);
        return;
    case 124:
    case 125:
        // Acts globally rather than on the range: CC 124 turns priority mode on and CC 125 turns
        // it off, and only while bit 0 of rxOmni is set.
        if (config.rxOmni & 1) env.setParam(prm::priorityMode, cc == 124 ? 1.0f : 0.0f);
        return;
    case 126:
    case 127:
        for (int ch = range.first; ch <= range.last; ++ch)
            midi[ch].polyMode = cc == 127 ? 1 : 0;
        return;
    default:
        break;
    }
    learnAndDispatch(range, cc, static_cast<float>(value) / 127.0f);
}

// Only a change between zero and non-zero recaptures the held voices; moving from 100 to 127 just
// stores the value. The voice count is clamped before it is used to index the poly array.
void tInterpreter::sostenuto(int ch, int value) {
    tChanMIDI& c = midi[ch];
    if (c.sostenuto == value) return;
    tChanState& chan = live.chan[ch];
    if ((c.sostenuto == 0) != (value == 0) && chan.on) {
        const int count = std::clamp(chan.voiceCount, 0, maxChanVoices);
        // The pedal holds the notes that sound when it goes down, and only those.
        for (int i = 0; i < count; ++i)
            if (chan.poly[i].flags != 0) chan.poly[i].sostenutoHeld = value != 0 ? 1 : 0;
    }
    c.sostenuto = value;
}

void tInterpreter::dataEntry(tRange range, int lsb) {
    for (int ch = range.first; ch <= range.last; ++ch)
        dataEntry(ch, lsb);
}

// An RPN selection takes precedence over an NRPN, and a cleared receive bit drops the data
// outright. An NRPN is tried first as a whole number against the melody rows, then by its MSB
// against the drum rows. The row's mode must match the channel's current mode unless the row's
// mode is -1.
void tInterpreter::dataEntry(int ch, int lsb) {
    const tChanMIDI& c = midi[ch];
    const tConfig& config = env.configuration();
    const int mode = live.chan[ch].mode;
    const tEntryRow* row = nullptr;
    int local = 0;
    if (c.rpn != noNumber) {
        if (!(config.rxRPN & 1)) return;
        for (const tEntryRow& r : rpnRows)
            if (r.number == c.rpn) row = &r;
        if (row) local = row->local;
    } else if (c.nrpn != noNumber) {
        if (!(config.rxNRPN & 1)) return;
        for (const tEntryRow& r : nrpnMelodyRows)
            if (r.number == c.nrpn) row = &r;
        if (row) {
            local = row->local;
        } else {
            // Example: for NRPN 0x1A3C the note is 60 and MSB 0x1A picks the volume row. If 60
            // lies within firstDrumNote..lastDrumNote, the value goes to slot 60 - firstDrumNote.
            const int note = c.nrpn & 0x7F;
            // Every drum row is checked against the slot notes: a note outside them would name
            // the channel's own sequencer steps or the next channel's parameters.
            for (const tEntryRow& r : nrpnDrumRows)
                if (r.number == (c.nrpn >> 8) && note >= prm::firstDrumNote && note <= prm::lastDrumNote)
                    row = &r;
            if (row) local = prm::drumSlotLocal(note - prm::firstDrumNote, row->local);
        }
    }
    if (!row || (row->mode >= 0 && row->mode != mode)) return;
    const float x = std::clamp(dataEntryValue(row->law, c.dataEntry, lsb), 0.0f, 1.0f);
    env.setParam(prm::chanIndex(ch, local), x);
}

// Bank MSB 127 picks the category numbered by the bank LSB. Otherwise a rhythm part uses number 1
// and divides the program by 8 (program 17 gives patch 2), and any other channel uses number 0. An
// unknown category or a patch beyond its category's count is ignored. Only the message's channel
// loads the patch.
void tInterpreter::programChange(int mc, int program) {
    if (!(env.configuration().rxProgramChange & 1)) return;
    const tChanMIDI& c = midi[mc];
    int patch = program;
    int number = 0;
    if (c.bankMSB == 127) {
        number = static_cast<int16_t>(c.bankLSB);
    } else if (c.rhythmPart) {
        number = 1;
        patch = program / 8;
    }
    const int category = env.patchCategory(number);
    if (category < 0) return;
    if (patch >= 0 && patch < env.patchCount(category)) env.loadPatch(mc, category, patch);
}

// Learning comes first, so the message that teaches a code also drives the entries it has just
// been bound to.
void tInterpreter::learnAndDispatch(tRange range, int code, float v) {
    if (learn && learnMIDIassign(code)) env.notify(evAssignMap, -1.0f);
    dispatch(range, code, v);
}

int codeCount(tLearnTable row, int code) {
    return learnCount[row][1 + code].load(std::memory_order_relaxed);
}

// Each table is scanned only when its counter row holds entries with the code. Global and control
// entries are written once; channel, sequencer and mode entries are written for every channel in
// the range.
void tInterpreter::dispatch(tRange range, int code, float v) {
    if (codeCount(learnGL, code) > 0)
        for (int i = 0; i < numAssignGL; ++i)
            if (MIDIASSIGN_GL[i].code == code)
                env.setParamAutomated(assignBaseGL + i, MIDIASSIGN_GL[i].map(v));
    const auto perChannel = [&](const tMIDIAssign* table, int size, int base) {
        for (int i = 0; i < size; ++i) {
            if (table[i].code != code) continue;
            const float y = table[i].map(v);
            for (int ch = range.first; ch <= range.last; ++ch)
                env.setParamAutomated(prm::chanIndex(ch, base + i), y);
        }
    };
    if (codeCount(learnCH, code) > 0) perChannel(MIDIASSIGN_CH, numAssignCH, assignBaseCH);
    if (codeCount(learnSQ, code) > 0) perChannel(MIDIASSIGN_SQ, numAssignSQ, assignBaseSQ);
    // The first channel of the range whose mode has entries for the code picks the row for all.
    for (int ch = range.first; ch <= range.last; ++ch) {
        const int row = live.chan[ch].mode == chanModeDrum ? 1 : 0;
        if (codeCount(row == 0 ? learnMelody : learnDrum, code) <= 0) continue;
        // The row's values go to every channel of the range, including channels whose own mode
        // would pick the other row.
        perChannel(MIDIASSIGN_MD[row], numAssignMD, assignBaseMD);
        break;
    }
    if (codeCount(learnCT, code) > 0)
        for (int i = 0; i < numAssignCT; ++i)
            if (MIDIASSIGN_CT[i].code == code)
                env.setParamAutomated(assignBaseCT + i, MIDIASSIGN_CT[i].map(v));
}

// The length is checked first, so the comparison never reads past size bytes.
bool sysExMatches(const uint8_t* d, std::size_t size, std::size_t at, std::initializer_list<uint8_t> bytes) {
    if (size < at + bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(), d + at);
}

// GM System On: F0 7E 7F 09 01 F7.
bool isGMSystemOn(const uint8_t* d, std::size_t size) {
    return sysExMatches(d, size, 1, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
}

// A GS data set: F0 41 dev 42 12 40 a2 a3 data ... ; every setting reads up to the data byte.
bool isGSDataSet(const uint8_t* d, std::size_t size) {
    // The device byte d[2] is not compared, so any device number matches; size 9 guarantees that
    // d[8] exists.
    return size >= 9 && d[1] == 0x41 && d[3] == 0x42 && d[4] == 0x12 && d[5] == 0x40;
}

// The GS reset: address 40 00 7F.
bool isGSReset(const uint8_t* d, std::size_t size) {
    return isGSDataSet(d, size) && (d[6] & 0x7F) == 0x00 && (d[7] & 0x7F) == 0x7F;
}

void tInterpreter::sysEx(const uint8_t* d, std::size_t size) {
    if (!d || size < 1 || d[0] != 0xF0) return;
    if (isGMSystemOn(d, size)) {
        env.GMReset();
        return;
    }
    // GM master volume: F0 7F 7F 04 01 lsb msb F7.
    if (sysExMatches(d, size, 1, {0x7F, 0x7F, 0x04, 0x01})) {
        // Only the MSB at d[6] sets the volume; the LSB at d[5] is not read.
        if (size >= 7) env.setParam(prm::masterVolume, static_cast<float>(d[6] & 0x7F) / 127.0f);
        return;
    }
    if (!isGSDataSet(d, size)) return;
    const int a2 = d[6] & 0x7F;
    const int a3 = d[7] & 0x7F;
    const int data = d[8] & 0x7F;
    if (isGSReset(d, size)) {
        env.GMReset();
    } else if ((a2 & 0xF0) == 0x10 && a3 == 0x15) {
        // Part blocks: 0 is channel 10, 1..9 channels 1..9, 10..15 channels 11..16.
        const int block = a2 & 0x0F;
        // Example: block 0x0A gives channel index 10, which is channel 11.
        const int ch = block == 0 ? rhythmChan : block <= 9 ? block - 1 : block;
        midi[ch].rhythmPart = data != 0 ? 1 : 0;
    } else if (a2 == 0x01) {
        // Effect-block addresses paired with fixed global parameter indexes; the data byte is
        // scaled to 0..1.
        static constexpr struct {
            int address;
            int param;
        } effects[] = {{0x31, 15}, {0x33, 16}, {0x34, 14}, {0x3A, 12}, {0x3D, 9}, {0x3E, 10}};
        for (const auto& e : effects)
            if (e.address == a3) env.setParam(e.param, static_cast<float>(data) / 127.0f);
    }
}

} // namespace

// Needs three readable bytes. The status's low nibble becomes the channel and its high nibble the
// type, and both data bytes lose bit 7.
tMIDIMessage midiMessageFromBytes(const uint8_t* bytes) {
    const int status = bytes[0];
    return {status & 0x0F, status & 0xF0, bytes[1] & 0x7F, bytes[2] & 0x7F};
}

tMIDIMessage midiMessageFromBytes(const char* bytes) {
    // Each char passes through uint8_t, so a signed char above 127 cannot turn into a negative
    // status.
    const uint8_t unsignedBytes[3] = {static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                                      static_cast<uint8_t>(bytes[2])};
    return midiMessageFromBytes(unsignedBytes);
}

tMIDIMessage midiMessageLimited(int chan, int type, int data1, int data2) {
    return {std::clamp(chan, 0, prm::numChans - 1), type, std::clamp(data1, 0, 127),
            std::clamp(data2, 0, 127)};
}

// A fresh interpreter for each message; anything that carries over lives in env.
void executeMIDIMessage(tMIDIEnv& env, const tMIDIMessage& message, bool learn) {
    tInterpreter(env, learn).execute(message);
}

// Reports the same two resets that sysEx acts on, without acting on them.
bool isGMResetSysEx(const uint8_t* d, std::size_t size) {
    if (!d || size < 1 || d[0] != 0xF0) return false;
    return isGMSystemOn(d, size) || isGSReset(d, size);
}

void executeMIDISysEx(tMIDIEnv& env, const uint8_t* data, std::size_t size) {
    tInterpreter(env, true).sysEx(data, size);
}
