/*
 * Decides whether the assignment menu is offered for a parameter and where its
 * controller-assignment entry lies. Both functions classify the index with getParamInfo, which
 * also gives the channel-local index, and then apply per-group rules. The mode matters only in the
 * melody/drum group, where it picks the rules or the table.
 */
#include "editor/automationRules.h"

#include "instrument/chanState.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The editor's group of the keyboard strip's controls, and those of them that have an entry of
// their own in the controller tables: the panic button and the two audition buttons.
constexpr int groupKeyboardStrip = 11;
constexpr int firstStripAssign = prm::editorFirst;    // 28,641
constexpr int lastStripAssign = prm::editorFirst + 2; // 28,643

// Linear search of a short list; an empty list gives false.
bool isOneOf(int value, std::initializer_list<int> refused) {
    return std::find(refused.begin(), refused.end(), value) != refused.end();
}

bool melodyAccepts(int local) {
    using namespace prm;
    return !isOneOf(local, {keyLow, keyHigh, velLow, velHigh, bendRange, oscWave, oscWave + 1});
}

// getParamInfoDrumSlot splits the local into a kind and a field. Slot values are accepted except
// wave, mute group and IFX send, the common drum values only for MIDI select, and any other kind
// is refused.
bool drumAccepts(int local) {
    using namespace prm;
    int field = 0;
    switch (getParamInfoDrumSlot(local, nullptr, &field)) {
    case kindDrumSlot:
        return !isOneOf(field, {drumWave, drumMuteGroup, drumToIFX});
    case kindDrumCommon:
        return field == drumMIDISelect;
    default:
        return false;
    }
}

} // namespace

// Every case not listed here is refused, so a new group stays off the menu until it gets a rule of
// its own.
bool acceptsAutomationMenu(int index, int mode) {
    using namespace prm;
    int local = 0;
    switch (getParamInfo(index, nullptr, &local)) {
    case groupGlobal:
        // Negative numbers classify as globals but name no parameter.
        return index >= 0 && index != masterVoiceLimit;
    case groupCommon:
        return !isOneOf(local, {chanMode, chanOn, chanLink, chanVoiceLimit, chanOutputBus});
    case groupSeq:
        return !isOneOf(local, {seqNoteOrder, seqRate, seqTriplet, seqLength, seqPart, seqSync});
    // Of a lane's fields only its On switch is offered; step notes, volumes and the base are
    // refused.
    case groupLane: {
        int field = 0;
        return getParamInfoSeq(local, nullptr, nullptr, &field) == kindLane && field == fieldLaneOn;
    }
    case groupMode:
        if (mode == chanModeMelody) return melodyAccepts(local);
        if (mode == chanModeDrum) return drumAccepts(local);
        return false;
    // The strip group holds more controls than these three; only those with controller entries
    // pass.
    case groupKeyboardStrip:
        return index >= firstStripAssign && index <= lastStripAssign;
    default:
        return false;
    }
}

// The candidate is built in a scratch value, so *out is written only when true is returned.
bool assignEntryOf(int index, int mode, tAssignEntry* out) {
    using namespace prm;
    int local = 0;
    tAssignEntry found;
    switch (getParamInfo(index, nullptr, &local)) {
    case groupGlobal:
        if (index < 0 || index >= numAssignGL) return false;
        found = {learnGL, index - assignBaseGL, index};
        break;
    case groupCommon:
        found = {learnCH, local - assignBaseCH, local};
        break;
    case groupSeq:
    // Sequencer settings and lanes share one table keyed by local index, so each lane's fields get
    // entries of their own.
    case groupLane:
        found = {learnSQ, local - assignBaseSQ, local};
        break;
    case groupMode:
        if (mode != chanModeMelody && mode != chanModeDrum) return false;
        found = {mode == chanModeMelody ? learnMelody : learnDrum, local - assignBaseMD, local};
        break;
    case groupKeyboardStrip:
        if (index < firstStripAssign || index > lastStripAssign) return false;
        found = {learnCT, index - assignBaseCT, index};
        break;
    default:
        return false;
    }
    // One range check serves every group: an offset below the table's base or past its size gives
    // false.
    if (found.entry < 0 || found.entry >= assignTableSize(found.table)) return false;
    // A null out lets a caller only ask whether an entry exists.
    if (out) *out = found;
    return true;
}
