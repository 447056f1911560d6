// The editor's side of the tag and event space: classifying a number, resolving a control's tag
// to the parameter it edits, and decoding the queued entries at idle time.
#include "editor/Ondrix_Editor.h"

#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/hostParamText.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The four forms of an entry's payload.
float payloadFloat(void* payload) {
    return std::bit_cast<float>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(payload)));
}

uint32_t payloadInteger(void* payload) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(payload));
}

// Byte n (0..3) of the packed form b0 | b1 << 8 | b2 << 16 | b3 << 24.
int payloadByte(void* payload, int n) {
    return static_cast<int>(payloadInteger(payload) >> (8 * n) & 0xFF);
}

bool isChannel(int chan) {
    return chan >= 0 && chan < prm::numChans;
}

// The packed events that name a channel in their first byte, and the first key and pad numbers.
constexpr int firstKeyEvent = evKey + firstKeyNote;
constexpr int lastKeyEvent = evKey + lastKeyNote;
constexpr int lastPadEvent = evDrumPad + numDrumPads - 1;
// Action byte of the key and pad events: release or darken every one of the channel.
constexpr int actionReset = 1;
// The insert-effect settings of a channel's common block: one set of controls edits them for the
// channel being edited, while every channel has its own controls for the locals before them.
constexpr int firstInsertLocal = prm::ifxOn;

} // namespace

int Ondrix_Editor::getParamInfo(int id, int* chan, int* local) {
    return ::getParamInfo(id, chan, local, curChan);
}

int Ondrix_Editor::tag2index(int* tag, int* chan, int* local, int* kind, int* drumSlot, int* lane,
                             int* step) {
    int c = 0, l = 0, k = 0, slot = 0, ln = 0, st = 0;
    int index = tag ? *tag : 0;
    const int group = getParamInfo(index, &c, &l);
    switch (group) {
    case prm::groupCommon:
        if (l >= firstInsertLocal) {
            c = curChan;
            index += curChan * prm::chanBlockSize;
        }
        break;
    case prm::groupSeq:
        c = curChan;
        index += curChan * prm::chanBlockSize;
        break;
    case prm::groupLane: {
        c = curChan;
        index += curChan * prm::chanBlockSize;
        int field = 0;
        k = engine->getParamInfoSeq(l, &ln, &st, &field);
        l = field;
        if (field == prm::fieldStepCode || field == prm::fieldStepVolume) {
            // The grid shows 16 steps; the part chooses which quarter of the 64 they edit.
            const int part = engine->getSeqPart(curChan);
            st += part * (prm::laneSteps / 4);
            index += part * (prm::laneSteps / 2);
        }
        break;
    }
    case prm::groupMode: {
        c = curChan;
        const int mode = engine->getChanMode(curChan);
        if (mode == chanModeDrum) {
            index += curChan * prm::chanBlockSize;
            int field = 0;
            k = engine->getParamInfoDrumSlot(l, nullptr, &field);
            l = field;
            if (k == prm::kindDrumSlot) {
                // The drum page's controls carry slot 0's tags.
                slot = engine->prmGetCurDrumSlot(curChan);
                index += slot * prm::drumSlotSize;
            }
        } else if (mode == chanModeMelody) {
            index += curChan * prm::chanBlockSize;
        }
        break;
    }
    default:
        break;
    }
    if (tag) *tag = index;
    if (chan) *chan = c;
    if (local) *local = l;
    if (kind) *kind = k;
    if (drumSlot) *drumSlot = slot;
    if (lane) *lane = ln;
    if (step) *step = st;
    return group;
}

bool Ondrix_Editor::categoryName(int category, char* out, std::size_t size) {
    out[0] = '\0';
    // A stored patch swaps the list's arrays under syncConfig.
    kavoSyncScope hold(syncConfig);
    if (category < 0 || category >= patchList.numCategories) return false;
    const char* name = patchList.categories[category].name;
    const std::size_t length = strnlen(name, std::min(sizeof patchList.categories[category].name, size - 1));
    std::memcpy(out, name, length);
    out[length] = '\0';
    return true;
}

void Ondrix_Editor::applyParamChange(int id, void* payload) {
    if (!frame) return;
    if (getParamInfo(id, nullptr, nullptr) != prm::groupEvent) {
        setParam(id, payloadFloat(payload));
        return;
    }
    // The channel of the packed events indexes per-channel state: a byte that names none is
    // ignored.
    const int chan = payloadByte(payload, 0);
    switch (id) {
    case evSkin:
        // The payload points into the shared record, where another instance may be writing the
        // name: the name comes from a fresh copy, never through the pointer.
        engine->getConfigValue(&configCopy);
        setSkin(configSkinName(), 0);
        return;
    case evScale:
        setSkin(kavoStr(""), static_cast<int>(payloadInteger(payload)));
        break;
    case evPatchLoaded:
        if (isChannel(payloadByte(payload, 2))) updateCtgPth(payloadByte(payload, 2));
        // While channel 1 is edited its patch reaches the strip as the program's name, below.
        if (curChan != 0) showChanPatch();
        break;
    case evProgramName: {
        // The program's name is the strip's patch line only while channel 1 is edited.
        if (curChan != 0) {
            showChanPatch();
            return;
        }
        char name[Ondrix::tProgram::nameSize] = {};
        engine->getProgramName(name);
        const uint32_t category = payloadInteger(payload);
        char ctgName[bankNameSize] = {};
        const bool named =
            category > 0 && categoryName(static_cast<int>(category - 1), ctgName, sizeof ctgName);
        setProgramName(name, named ? ctgName : nullptr);
        return;
    }
    default:
        if (id >= firstKeyEvent && id <= lastKeyEvent) {
            if (!isChannel(chan)) return;
            if (payloadByte(payload, 2) == actionReset)
                resetKeyboards(chan);
            else
                playKeyboard(chan, id - evKey, static_cast<float>(payloadByte(payload, 1)), false);
            return;
        }
        if (id >= evDrumPad && id <= lastPadEvent) {
            if (!isChannel(chan)) return;
            if (payloadByte(payload, 2) == actionReset)
                resetDrumSlotLED(chan);
            else
                playDrumSlot(chan, id - evDrumPad, payloadByte(payload, 1) != 0);
            return;
        }
        break;
    }
    setParam(id, prm::groupEvent, 0, id, payloadFloat(payload));
}

void Ondrix_Editor::setParam(int id, float value) {
    int chan = 0, local = 0;
    const int group = getParamInfo(id, &chan, &local);
    setParam(id, group, chan, local, value);
}

void Ondrix_Editor::doSetParameter(int slot, float value) {
    // The slot comes from outside: one that is no host parameter drives nothing.
    const int index = hostSlotParam(slot);
    if (index < 0) return;
    setParam(index, value);
}
