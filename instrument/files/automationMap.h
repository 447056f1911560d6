#pragma once

// The host automation map of the process, and the file "Ondrix.atm" that keeps it together with
// the controller assignments.
//
// AUTOMATION_PRM holds for each host parameter the internal parameter index + 1 that it drives,
// 0 when the slot is unassigned; AUTOMATION_IDX holds for each internal parameter the host
// parameter + 1 that drives it, 0 none. Each is the other's inverse.
//
// The file, every multi-byte number in the writer's byte order: the settings header of the kind
// Automation (version automationVersion, or automationVersionOld); then for each table in the order
// global, channel, sequencer, melody row, drum row, control an i32 count n and n 12-byte entries
// (tMIDIAssign as it lies in memory) for the table's first n entries; then an i32 count m and m
// i32 AUTOMATION_PRM entries for host parameters 0..m - 1. The writer writes every table whole and
// all 128 host parameters.

#include "instrument/midi/midiAssign.h"
#include "instrument/state/paramSpace.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class kavoStr;

inline constexpr int numHostParams = 128;

// Process-wide, shared by every instance: read and written only under syncConfig. The single
// look-ups take it themselves (hostSlotParam, paramHostSlot in instrument/state/hostParamText.h);
// a change holds it from its first write to the rebuilt inverse, so no reader meets a map half made.
extern int32_t AUTOMATION_PRM[numHostParams];
extern int32_t AUTOMATION_IDX[prm::numParams];

// Makes AUTOMATION_IDX the inverse of AUTOMATION_PRM. A parameter can answer to one host parameter
// only: when several slots name it, the highest keeps it and the others become unassigned, so that
// the two maps stay each other's inverse. The caller holds syncConfig.
void rebuildAutomationIDX();

inline constexpr const char* automationFileName = "Ondrix.atm";
inline constexpr uint32_t automationVersion = 0x01010200;
inline constexpr uint32_t automationVersionOld = 1000;

// The tables in the order the file holds them.
inline constexpr tLearnTable automationFileOrder[] = {learnGL,     learnCH,   learnSQ,
                                                      learnMelody, learnDrum, learnCT};

// The size of a file as the writer writes it: header, six counts with their tables, the host count
// with the host map.
inline constexpr std::size_t automationFileSize =
    44 + 6 * 4 +
    (numAssignGL + numAssignCH + numAssignSQ + 2 * numAssignMD + numAssignCT) * sizeof(tMIDIAssign) + 4 +
    numHostParams * 4;
static_assert(automationFileSize == 35588);

// Both maps in one record: a scratch copy that a file is read into before it replaces the
// process's maps, and the copy a save writes out.
struct tAutomationMaps {
    tMIDIAssign gl[numAssignGL];
    tMIDIAssign ch[numAssignCH];
    tMIDIAssign sq[numAssignSQ];
    tMIDIAssign md[2][numAssignMD];
    tMIDIAssign ct[numAssignCT];
    int32_t prm[numHostParams];

    std::span<tMIDIAssign> table(tLearnTable row);
    std::span<const tMIDIAssign> table(tLearnTable row) const;
};

// The process's tables and host map into maps. The caller holds syncConfig.
void copyAutomationMaps(tAutomationMaps& maps);
// maps become the process's tables and host map: counters recounted, AUTOMATION_IDX rebuilt. The
// caller holds syncConfig.
void installAutomationMaps(const tAutomationMaps& maps);

// Reads the file at path into maps: 0, or 3 (cannot be opened), 4 (another kind of file, logged
// "file ID mismatch : <path> [<identification read>]"), 5 (unknown version) or 6 (a count below 0
// or above its table, or a file that ends early). A file that cannot be opened for any other
// reason than being missing is logged "file not opened : <path> [<error>]". maps are written
// only with 0: learn bits cleared, codes limited to 0..131, minimum and maximum to 0..1 (a minimum
// that is not a number reads as 0, a maximum as 1), host entries to 0..28,641; the rest of a
// table the file holds fewer entries of stays empty.
int readAutomationFile(const kavoStr& path, tAutomationMaps& maps);

// Writes maps to path through a temporary file that replaces the old one only when every byte
// reached the disk. 0, or 3 after logging "file not created : <path> [<error>]"; the old file is
// then untouched.
int writeAutomationFile(const kavoStr& path, const tAutomationMaps& maps);

// Short name of the source codes 128..131 ("ONV", "OFV", "PTB", "AFT"); empty for any other code.
const char* mscName(int code);

// Test seam: when set, called by every save of the maps after they were copied and all locks
// were released, just before the file is written.
extern std::function<void()> automationWriteSeam;
