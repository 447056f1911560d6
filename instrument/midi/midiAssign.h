#pragma once

// Controller assignments: process-wide tables with one entry per assignable parameter, each naming
// the MIDI source that drives the parameter and the range the source's 0..1 value is mapped onto.
//
// Every instance reads the same tables, so the counters that let the interpreter skip a table
// without a matching entry live beside them and are recomputed from them after every change:
// whichever instance learns, loads or resets, every other instance responds at once. Writers and
// the interpreter hold syncConfig while they touch the tables (the interpreter holds it for the
// whole message), which keeps two instances from writing at the same time and a reader from seeing
// half an entry; the counters are atomic so that other readers (the editor's menus) may look
// without it.

#include <atomic>
#include <cstdint>

// Source codes: 1..127 the MIDI controllers, then these four; 0 means no source.
inline constexpr int midiCodeNone = 0;
inline constexpr int midiCodeNoteOnVelocity = 128;
inline constexpr int midiCodeNoteOffVelocity = 129;
inline constexpr int midiCodePitchBend = 130;
inline constexpr int midiCodeAftertouch = 131;
inline constexpr int midiCodeLast = 131;

// One assignment; 12 bytes packed, as the controller map file stores it.
struct __attribute__((packed)) tMIDIAssign {
    static constexpr uint8_t armed = 0x01; // bit of `state`: the next coded message is learnt

    uint8_t state;
    uint16_t code; // source code 0..131
    float minimum;
    float maximum;
    uint8_t reversed; // bit 0: the source's value is turned round before mapping

    // The parameter value for a source value v (0..1).
    float map(float v) const {
        const float w = (reversed & 1) ? 1.0f - v : v;
        return minimum + (maximum - minimum) * w;
    }
};
static_assert(sizeof(tMIDIAssign) == 12);

// Tables and the parameters their entries assign. An entry k of a table assigns the parameter at
// the table's base + k: a global parameter, a channel-local index of every channel the message
// addresses, or an editor control index.
inline constexpr int numAssignGL = 17;   // global parameters 0..16
inline constexpr int numAssignCH = 20;   // channel locals 17..36
inline constexpr int numAssignSQ = 661;  // channel locals 37..697
inline constexpr int numAssignMD = 1108; // channel locals 698..1,805; row 0 melody, row 1 drum
inline constexpr int numAssignCT = 3;    // editor controls 28,641..28,643
inline constexpr int assignBaseGL = 0;
inline constexpr int assignBaseCH = 17;
inline constexpr int assignBaseSQ = 37;
inline constexpr int assignBaseMD = 698;
inline constexpr int assignBaseCT = 28641;

extern tMIDIAssign MIDIASSIGN_GL[numAssignGL];
extern tMIDIAssign MIDIASSIGN_CH[numAssignCH];
extern tMIDIAssign MIDIASSIGN_SQ[numAssignSQ];
extern tMIDIAssign MIDIASSIGN_MD[2][numAssignMD];
extern tMIDIAssign MIDIASSIGN_CT[numAssignCT];

// Rows of learnCount, one per table (the two mode rows count apart). Element 0 of a row counts the
// table's armed entries, element 1 + code its entries with that code (code 0 is never counted).
enum tLearnTable : int {
    learnGL = 0,
    learnCH = 1,
    learnMelody = 2,
    learnDrum = 3,
    learnSQ = 4,
    learnCT = 5,
};
inline constexpr int numLearnTables = 6;
inline constexpr int numLearnCounters = 1 + midiCodeLast + 1;
extern std::atomic<int16_t> learnCount[numLearnTables][numLearnCounters];

// The table of a row and its size.
tMIDIAssign* assignTable(tLearnTable row);
int assignTableSize(tLearnTable row);

// Sets the entry of the parameter at `index` (a parameter index of the table's range, as the
// editor and the learn pass it): not armed, with the code, range and direction given, and
// recounts. An index outside the table or a code outside 0..131 is a caller's fault: it asserts in
// debug builds and is refused (false) otherwise, leaving the tables as they were.
bool regMIDIassignGL(int code, int index, float minimum, float maximum, bool reversed);
bool regMIDIassignCH(int code, int index, float minimum, float maximum, bool reversed);
bool regMIDIassignSQ(int code, int index, float minimum, float maximum, bool reversed);
bool regMIDIassignMD(int row, int code, int index, float minimum, float maximum, bool reversed);
bool regMIDIassignCT(int code, int index, float minimum, float maximum, bool reversed);

// Every entry of every table emptied, nothing armed, counters 0.
void clearMIDIassign();

// Recomputes every counter from the tables. The registrations do it themselves; whoever writes
// the tables directly (a file load, the editor arming or disarming an entry) calls it afterwards.
void countMIDIassign();

// MIDI learn for a message with `code` (1..131): every armed entry, in the table order global,
// channel, sequencer, melody, drum, control, is disarmed and assigned the code with the range
// 0..1, not reversed. True when any entry was learnt; the map then counts as changed.
bool learnMIDIassign(int code);

// The map has changes that are not saved yet. Learning happens on the audio thread, where no file
// may be written, so it only sets this; the instrument saves from outside the audio thread.
void markMIDIassignChanged();
// Clears the mark and tells whether it was set.
bool takeMIDIassignChanged();
