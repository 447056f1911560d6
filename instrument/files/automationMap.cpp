#include "instrument/files/automationMap.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/core/kavoLog.h"
#include "framework/core/kavoStr.h"
#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"

int32_t AUTOMATION_PRM[numHostParams] = {};
int32_t AUTOMATION_IDX[prm::numParams] = {};

std::function<void()> automationWriteSeam;

namespace {

// Where the fields of an entry lie in the file's 12 bytes.
constexpr std::size_t entryCode = offsetof(tMIDIAssign, code);
constexpr std::size_t entryMinimum = offsetof(tMIDIAssign, minimum);
constexpr std::size_t entryMaximum = offsetof(tMIDIAssign, maximum);
constexpr std::size_t entryReversed = offsetof(tMIDIAssign, reversed);
static_assert(entryCode == 1 && entryMinimum == 3 && entryMaximum == 7 && entryReversed == 11);

template <class T> T fieldAt(const uint8_t* bytes, std::size_t offset, bool swap) {
    // Floats are reversed as bit patterns: a reversed number may not be one until it is turned.
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>;
    Bits bits;
    std::memcpy(&bits, bytes + offset, sizeof bits);
    return std::bit_cast<T>(byteSwappedIf(swap, bits));
}

// The interpreter maps a source onto minimum + (maximum - minimum) x v, and the result goes to a
// parameter: both ends must be values a parameter can take.
float limitEnd(float value, float notFinite) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : notFinite;
}

tMIDIAssign entryFromFile(const uint8_t* bytes, bool swap) {
    tMIDIAssign entry{};
    entry.state = static_cast<uint8_t>(bytes[0] & ~tMIDIAssign::armed);
    entry.code = std::min<uint16_t>(fieldAt<uint16_t>(bytes, entryCode, swap), midiCodeLast);
    entry.minimum = limitEnd(fieldAt<float>(bytes, entryMinimum, swap), 0.0f);
    entry.maximum = limitEnd(fieldAt<float>(bytes, entryMaximum, swap), 1.0f);
    entry.reversed = bytes[entryReversed];
    return entry;
}

// The older file version kept the channel's volume on CC 7 and its pan on CC 10 as assignments,
// which the MIDI interpreter now handles itself; applying both would move them twice.
void dropOldVolumeAndPan(tAutomationMaps& maps) {
    constexpr int volumeEntry = 3; // "Chan.Volume"
    constexpr int panEntry = 4;    // "Chan.Pan"
    const tMIDIAssign empty{0, midiCodeNone, 0.0f, 1.0f, 0};
    if (maps.ch[volumeEntry].code == 7) maps.ch[volumeEntry] = empty;
    if (maps.ch[panEntry].code == 10) maps.ch[panEntry] = empty;
}

void logForeignIdent(const kavoStr& path) {
    // The header reader has consumed the field; it is read again here, only for the message.
    char field[dataIdentFieldSize + 1] = {};
    tDataFileReader again(path);
    again.readUpTo(field, dataIdentFieldSize);
    __log(4, true, "file ID mismatch : %s [%s]", path.c(), field);
}

int readTables(tDataFileReader& in, tAutomationMaps& maps) {
    const bool swap = in.isSwapping();
    uint8_t bytes[numAssignMD * sizeof(tMIDIAssign)];
    for (const tLearnTable row : automationFileOrder) {
        const std::span<tMIDIAssign> table = maps.table(row);
        // A count is an i32 of the file: a negative one reads as a number far above any table.
        uint32_t count = 0;
        if (!in.count(count, static_cast<uint32_t>(table.size()), sizeof(tMIDIAssign)))
            return fileInvalidData;
        if (!in.read(bytes, count * sizeof(tMIDIAssign))) return fileInvalidData;
        for (uint32_t i = 0; i < count; ++i)
            table[i] = entryFromFile(bytes + i * sizeof(tMIDIAssign), swap);
    }
    uint32_t count = 0;
    if (!in.count(count, numHostParams, sizeof(int32_t)) || !in.values(maps.prm, count))
        return fileInvalidData;
    for (int32_t& entry : maps.prm)
        entry = std::clamp<int32_t>(entry, 0, prm::numParams);
    return fileOK;
}

} // namespace

std::span<tMIDIAssign> tAutomationMaps::table(tLearnTable row) {
    // In the order of the rows of learnCount.
    tMIDIAssign* const starts[numLearnTables] = {gl, ch, md[0], md[1], sq, ct};
    return {starts[row], static_cast<std::size_t>(assignTableSize(row))};
}

std::span<const tMIDIAssign> tAutomationMaps::table(tLearnTable row) const {
    return const_cast<tAutomationMaps*>(this)->table(row);
}

void rebuildAutomationIDX() {
    std::fill(std::begin(AUTOMATION_IDX), std::end(AUTOMATION_IDX), 0);
    for (int slot = 0; slot < numHostParams; ++slot) {
        const int32_t entry = AUTOMATION_PRM[slot];
        if (entry <= 0 || entry > prm::numParams) {
            AUTOMATION_PRM[slot] = 0;
            continue;
        }
        int32_t& owner = AUTOMATION_IDX[entry - 1];
        if (owner != 0) AUTOMATION_PRM[owner - 1] = 0;
        owner = slot + 1;
    }
}

void copyAutomationMaps(tAutomationMaps& maps) {
    for (const tLearnTable row : automationFileOrder)
        std::copy_n(assignTable(row), assignTableSize(row), maps.table(row).begin());
    std::copy(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), maps.prm);
}

void installAutomationMaps(const tAutomationMaps& maps) {
    for (const tLearnTable row : automationFileOrder) {
        const std::span<const tMIDIAssign> table = maps.table(row);
        std::copy(table.begin(), table.end(), assignTable(row));
    }
    countMIDIassign();
    std::copy(std::begin(maps.prm), std::end(maps.prm), AUTOMATION_PRM);
    rebuildAutomationIDX();
}

int readAutomationFile(const kavoStr& path, tAutomationMaps& maps) {
    tDataFileReader in(path);
    if (in.getResult()) {
        // A missing file is the normal state of a new user folder.
        const int error = in.getFile().getError();
        if (error != ENOENT)
            __log(4, true, "file not opened : %s [%08X]", path.c(), static_cast<unsigned>(error));
        return in.getResult();
    }
    static constexpr uint32_t accepted[] = {automationVersion, automationVersionOld};
    uint32_t version = 0;
    if (const int result = readSettingsHeader(in, dataAutomation, accepted, &version)) {
        if (result == fileWrongFormat) logForeignIdent(path);
        return result;
    }

    // The file is only trusted once it has been read whole: until then nothing of it reaches maps.
    const auto scratch = std::make_unique<tAutomationMaps>();
    if (const int result = readTables(in, *scratch)) return result;
    if (version == automationVersionOld) dropOldVolumeAndPan(*scratch);
    maps = *scratch;
    return fileOK;
}

int writeAutomationFile(const kavoStr& path, const tAutomationMaps& maps) {
    kavoFileAtomic out(path);
    if (!out.getError()) {
        writeSettingsHeader(out, dataAutomation, automationVersion);
        for (const tLearnTable row : automationFileOrder) {
            const std::span<const tMIDIAssign> table = maps.table(row);
            out.writeVal(static_cast<int>(table.size()));
            out.write(table.data(), sizeof(tMIDIAssign), table.size());
        }
        out.writeVal(numHostParams);
        out.write(maps.prm, sizeof(int32_t), numHostParams);
    }
    // commit() reports the first failure of the open, any write, the flush, the close or the
    // rename; whatever it was, the old file is still in place.
    if (const int error = out.commit()) {
        __log(4, true, "file not created : %s [%08X]", path.c(), static_cast<unsigned>(error));
        return fileNotAccessible;
    }
    return fileOK;
}

const char* mscName(int code) {
    static constexpr const char* names[] = {"ONV", "OFV", "PTB", "AFT"};
    if (code < midiCodeNoteOnVelocity || code > midiCodeAftertouch) return "";
    return names[code - midiCodeNoteOnVelocity];
}
