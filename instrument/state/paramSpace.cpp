/*
 * Classifies flat parameter indices and editor numbers by arithmetic alone. getParamInfo splits an
 * index into a group, a channel and a local index. getParamInfoSeq and getParamInfoDrumSlot split
 * a lane or drum local further into lane, step, slot and field. All three fill only the pointers
 * they are given and return a group or kind number.
 */
#include "instrument/state/paramSpace.h"

namespace {

int classify(int group, int chan, int local, int* chanOut, int* localOut) {
    if (chanOut) *chanOut = chan;
    if (localOut) *localOut = local;
    return group;
}

} // namespace

int getParamInfo(int index, int* chan, int* local, int curChan) {
    using namespace prm;
    if (index < firstChanLocal) return classify(groupGlobal, 0, index, chan, local);
    if (index <= lastParam) {
        // Index 1,806 gives (1,806 - 17) / 1,789 = channel 1 and local 0 + 17 = 17, the inverse of
        // prm::chanIndex(1, 17).
        const int c = (index - firstChanLocal) / chanBlockSize;
        const int l = (index - firstChanLocal) % chanBlockSize + firstChanLocal;
        const int group = l < seqFirst    ? groupCommon
                          : l < laneFirst ? groupSeq
                          : l < modeFirst ? groupLane
                                          : groupMode;
        return classify(group, c, l, chan, local);
    }
    if (index < browserCategories) return classify(11, 0, index, chan, local);
    // A browser row gives its row as the channel and its list's first number as the local: 28,650
    // is category row 4 with local 28,646.
    if (index < browserPatches)
        return classify(12, index - browserCategories, browserCategories, chan, local);
    if (index < chanList) return classify(12, index - browserPatches, browserPatches, chan, local);
    // Sixteen names come first, then sixteen lamps. So 28,920, which is 18 past the list, is
    // channel 2 with local 28,918, the lamps' first number.
    if (index < seqPageButtons)
        return classify(13, (index - chanList) % 16, chanList + 16 * ((index - chanList) / 16), chan, local);
    if (index < melodyPageButtons) return classify(15, curChan, index, chan, local);
    if (index < drumPageButtons) return classify(16, curChan, index, chan, local);
    if (index <= editorLast) return classify(17, curChan, index, chan, local);
    return classify(groupEvent, 0, index, chan, local);
}

int getParamInfoSeq(int local, int* lane, int* step, int* field) {
    using namespace prm;
    int l = 0, s = 0, f = 0, kind = 0;
    if (local >= laneFirst && local <= laneLast) {
        // Local 300 gives (300 - 48) / 130 = lane 1 with remainder 122. That is below 128, so it
        // is step 61, field 48, the step's code.
        l = (local - laneFirst) / laneSize;
        const int r = (local - laneFirst) % laneSize;
        if (r < 2 * laneSteps) {
            s = r / 2;
            f = fieldStepCode + r % 2;
            kind = kindStep;
        } else {
            f = laneFirst + r;
            kind = kindLane;
        }
    }
    if (lane) *lane = l;
    if (step) *step = s;
    if (field) *field = f;
    return kind;
}

int getParamInfoDrumSlot(int local, int* slot, int* field) {
    using namespace prm;
    int s = 0, f = 0, kind = 0;
    if (local >= modeFirst && local <= drumSlotLast) {
        // Local 1,000 gives (1,000 - 698) / 17 = slot 17 and field 1,000 - 289 = 711, the local
        // drumMuteGroup names.
        s = (local - modeFirst) / drumSlotSize;
        f = local - drumSlotSize * s;
        kind = kindDrumSlot;
    } else if (local >= drumCommonFirst && local <= lastChanLocal) {
        f = local;
        kind = kindDrumCommon;
    }
    if (slot) *slot = s;
    if (field) *field = f;
    return kind;
}
