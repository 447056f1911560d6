/*
 * Holds the controller-assignment tables and keeps their learn counters in step with them. Each
 * table is reached through one descriptor array indexed by its learnCount row, so registration,
 * clearing, learning and the interpreter's lookups all share the same row numbering. Every writer
 * here takes syncConfig, changes entries and then recounts the affected rows, so the counters
 * match the entries by the time the lock is released. Learning disarms and codes the armed
 * entries, then raises a changed flag that the saving side takes and clears.
 */
#include "instrument/midi/midiAssign.h"

#include "instrument/syncConfig.h"

#include <cassert>
#include <cstring>

tMIDIAssign MIDIASSIGN_GL[numAssignGL] = {};
tMIDIAssign MIDIASSIGN_CH[numAssignCH] = {};
tMIDIAssign MIDIASSIGN_SQ[numAssignSQ] = {};
tMIDIAssign MIDIASSIGN_MD[2][numAssignMD] = {};
tMIDIAssign MIDIASSIGN_CT[numAssignCT] = {};

// Written only by countRow, each row rebuilt from a local tally, so a reader without the lock sees
// each counter as either its old or its new value.
std::atomic<int16_t> learnCount[numLearnTables][numLearnCounters] = {};

namespace {

// Set by learning and cleared by takeMIDIassignChanged; the release store pairs with the acquiring
// exchange, so whichever thread takes the flag also sees the learnt entries.
std::atomic<bool> assignChanged{false};

// The learn order: global, channel, sequencer, melody, drum, control.
constexpr tLearnTable learnOrder[] = {learnGL, learnCH, learnSQ, learnMelody, learnDrum, learnCT};

struct tTableInfo {
    tMIDIAssign* table;
    int size;
    int base; // the parameter index of entry 0
};

// By row of learnCount.
const tTableInfo tables[numLearnTables] = {
    {MIDIASSIGN_GL, numAssignGL, assignBaseGL},    {MIDIASSIGN_CH, numAssignCH, assignBaseCH},
    {MIDIASSIGN_MD[0], numAssignMD, assignBaseMD}, {MIDIASSIGN_MD[1], numAssignMD, assignBaseMD},
    {MIDIASSIGN_SQ, numAssignSQ, assignBaseSQ},    {MIDIASSIGN_CT, numAssignCT, assignBaseCT},
};

// Rebuilds the row from scratch rather than adjusting it, so any mix of arming, disarming and code
// changes ends in correct counts. The counts fit int16_t because the largest table holds 1,108
// entries. Example: two armed entries, one of them coded 7, give counts[0] = 2 and counts[8] = 1.
void countRow(tLearnTable row) {
    int16_t counts[numLearnCounters] = {};
    const tMIDIAssign* table = assignTable(row);
    const int size = assignTableSize(row);
    for (int i = 0; i < size; ++i) {
        if (table[i].state & tMIDIAssign::armed) ++counts[0];
        // Codes are checked on every way in; the bound keeps a damaged entry from counting
        // outside the row all the same.
        if (table[i].code > midiCodeNone && table[i].code <= midiCodeLast) ++counts[1 + table[i].code];
    }
    for (int k = 0; k < numLearnCounters; ++k)
        learnCount[row][k].store(counts[k], std::memory_order_relaxed);
}

// Clearing state disarms the entry, so an entry that was just registered or learnt is not learnt
// again by the next coded message.
void setEntry(tMIDIAssign& entry, int code, float minimum, float maximum, bool reversed) {
    entry.state = 0;
    entry.code = static_cast<uint16_t>(code);
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.reversed = reversed ? 1 : 0;
}

// Turns a parameter index into a table position: regMIDIassignCH with index 20 writes entry 20 -
// 17 = 3. Code 0 passes the check, so registering it removes the entry's source. The check runs
// before the lock, so a refused call leaves the tables untouched.
bool regMIDIassign(tLearnTable row, int code, int index, float minimum, float maximum, bool reversed) {
    const int entry = index - tables[row].base;
    const bool valid = entry >= 0 && entry < assignTableSize(row) && code >= 0 && code <= midiCodeLast;
    assert(valid && "assignment outside its table or code outside 0..131");
    if (!valid) return false;
    kavoSyncScope hold(syncConfig);
    setEntry(assignTable(row)[entry], code, minimum, maximum, reversed);
    countRow(row);
    return true;
}

} // namespace

tMIDIAssign* assignTable(tLearnTable row) {
    return tables[row].table;
}

int assignTableSize(tLearnTable row) {
    return tables[row].size;
}

bool regMIDIassignGL(int code, int index, float minimum, float maximum, bool reversed) {
    return regMIDIassign(learnGL, code, index, minimum, maximum, reversed);
}

bool regMIDIassignCH(int code, int index, float minimum, float maximum, bool reversed) {
    return regMIDIassign(learnCH, code, index, minimum, maximum, reversed);
}

bool regMIDIassignSQ(int code, int index, float minimum, float maximum, bool reversed) {
    return regMIDIassign(learnSQ, code, index, minimum, maximum, reversed);
}

bool regMIDIassignMD(int row, int code, int index, float minimum, float maximum, bool reversed) {
    assert((row == 0 || row == 1) && "mode row outside 0..1");
    if (row != 0 && row != 1) return false;
    return regMIDIassign(row == 0 ? learnMelody : learnDrum, code, index, minimum, maximum, reversed);
}

bool regMIDIassignCT(int code, int index, float minimum, float maximum, bool reversed) {
    return regMIDIassign(learnCT, code, index, minimum, maximum, reversed);
}

void clearMIDIassign() {
    kavoSyncScope hold(syncConfig);
    for (const tLearnTable row : learnOrder)
        std::memset(static_cast<void*>(assignTable(row)), 0,
                    sizeof(tMIDIAssign) * static_cast<std::size_t>(assignTableSize(row)));
    countMIDIassign();
}

void countMIDIassign() {
    kavoSyncScope hold(syncConfig);
    for (const tLearnTable row : learnOrder)
        countRow(row);
}

// Rows whose armed counter is 0 are skipped without a scan. Every armed entry takes the code, so
// arming several parameters binds them all to one controller at once.
bool learnMIDIassign(int code) {
    if (code <= midiCodeNone || code > midiCodeLast) return false;
    kavoSyncScope hold(syncConfig);
    bool learnt = false;
    for (const tLearnTable row : learnOrder) {
        if (learnCount[row][0].load(std::memory_order_relaxed) <= 0) continue;
        tMIDIAssign* table = assignTable(row);
        const int size = assignTableSize(row);
        for (int i = 0; i < size; ++i) {
            if (!(table[i].state & tMIDIAssign::armed)) continue;
            setEntry(table[i], code, 0.0f, 1.0f, false);
            learnt = true;
        }
        countRow(row);
    }
    if (learnt) markMIDIassignChanged();
    return learnt;
}

void markMIDIassignChanged() {
    assignChanged.store(true, std::memory_order_release);
}

// Reads and clears in one step, so a mark set between a separate read and clear cannot be lost.
bool takeMIDIassignChanged() {
    return assignChanged.exchange(false, std::memory_order_acq_rel);
}
