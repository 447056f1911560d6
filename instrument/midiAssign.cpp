/*
 * Keeps the MIDI controller assignment tables: global, channel, sequencer, two mode rows for
 * melody and drum, and control. For each table it also keeps relaxed atomic counters of armed
 * entries and of entries per controller code, so readers can test for assignments without a lock.
 * Every write takes syncConfig, changes entries, then recounts that row with countRow, so the
 * counters follow the tables. Registration turns a parameter index into an entry by subtracting
 * the table's base. Learning gives one code to every armed entry and sets the changed flag that
 * takeMIDIassignChanged consumes when saving.
 */
#include "instrument/midiAssign.h"

#include "instrument/syncConfig.h"

#include <cassert>
#include <cstring>

tMIDIAssign MIDIASSIGN_GL[numAssignGL] = {};
tMIDIAssign MIDIASSIGN_CH[numAssignCH] = {};
tMIDIAssign MIDIASSIGN_SQ[numAssignSQ] = {};
tMIDIAssign MIDIASSIGN_MD[2][numAssignMD] = {};
tMIDIAssign MIDIASSIGN_CT[numAssignCT] = {};

// [row][0] counts armed entries, and [row][1 + code] counts entries holding that code.
std::atomic<int16_t> learnCount[numLearnTables][numLearnCounters] = {};

namespace {

std::atomic<bool> assignChanged{false};

// The learn order: global, channel, sequencer, melody, drum, control.
constexpr tLearnTable learnOrder[] = {learnGL, learnCH, learnSQ, learnMelody, learnDrum, learnCT};

// The parameter index at which each row's entries begin. The melody and drum rows share one base
// because they cover the same parameters in two mode rows.
int assignBase(tLearnTable row) {
    switch (row) {
    case learnGL:
        return assignBaseGL;
    case learnCH:
        return assignBaseCH;
    case learnSQ:
        return assignBaseSQ;
    case learnMelody:
    case learnDrum:
        return assignBaseMD;
    case learnCT:
        return assignBaseCT;
    }
    return 0;
}

void countRow(tLearnTable row) {
    // The counts are built locally and then stored. Each counter is stored on its own, so a reader
    // may briefly see some of a row's counters new and others old.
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

void setEntry(tMIDIAssign& entry, int code, float minimum, float maximum, bool reversed) {
    // Writing state 0 also clears the armed flag, so a learnt entry stops waiting.
    entry.state = 0;
    entry.code = static_cast<uint16_t>(code);
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.reversed = reversed ? 1 : 0;
}

bool regMIDIassign(tLearnTable row, int code, int index, float minimum, float maximum, bool reversed) {
    // For example, with a base of 100, index 103 gives entry 3. Code 0 is accepted here, while
    // learning accepts only codes above midiCodeNone.
    const int entry = index - assignBase(row);
    const bool valid = entry >= 0 && entry < assignTableSize(row) && code >= 0 && code <= midiCodeLast;
    assert(valid && "assignment outside its table or code outside 0..131");
    if (!valid) return false;
    // The lock is taken only after validation. In a release build a bad call just returns false.
    kavoSyncScope hold(syncConfig);
    setEntry(assignTable(row)[entry], code, minimum, maximum, reversed);
    countRow(row);
    return true;
}

} // namespace

tMIDIAssign* assignTable(tLearnTable row) {
    switch (row) {
    case learnGL:
        return MIDIASSIGN_GL;
    case learnCH:
        return MIDIASSIGN_CH;
    case learnSQ:
        return MIDIASSIGN_SQ;
    case learnMelody:
        return MIDIASSIGN_MD[0];
    case learnDrum:
        return MIDIASSIGN_MD[1];
    case learnCT:
        return MIDIASSIGN_CT;
    }
    // Reached only for a value outside the enum; every caller in this file passes members of
    // learnOrder.
    return nullptr;
}

int assignTableSize(tLearnTable row) {
    switch (row) {
    case learnGL:
        return numAssignGL;
    case learnCH:
        return numAssignCH;
    case learnSQ:
        return numAssignSQ;
    case learnMelody:
    case learnDrum:
        return numAssignMD;
    case learnCT:
        return numAssignCT;
    }
    return 0;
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

bool learnMIDIassign(int code) {
    if (code <= midiCodeNone || code > midiCodeLast) return false;
    kavoSyncScope hold(syncConfig);
    bool learnt = false;
    for (const tLearnTable row : learnOrder) {
        // A row with no armed count is skipped without being scanned.
        if (learnCount[row][0].load(std::memory_order_relaxed) <= 0) continue;
        tMIDIAssign* table = assignTable(row);
        const int size = assignTableSize(row);
        for (int i = 0; i < size; ++i) {
            if (!(table[i].state & tMIDIAssign::armed)) continue;
            // Every armed entry in every row takes the code, so entries armed together are all
            // bound to one controller, each with range 0..1 and not reversed.
            setEntry(table[i], code, 0.0f, 1.0f, false);
            learnt = true;
        }
        countRow(row);
    }
    if (learnt) markMIDIassignChanged();
    return learnt;
}

void markMIDIassignChanged() {
    // The release store pairs with the acq_rel exchange in takeMIDIassignChanged.
    assignChanged.store(true, std::memory_order_release);
}

bool takeMIDIassignChanged() {
    // The exchange reads and clears in one step, so two callers can never both see the same
    // change.
    return assignChanged.exchange(false, std::memory_order_acq_rel);
}
