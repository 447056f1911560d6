/*
 * Carries out the block edits by first cutting the given block to valid lanes and to one page of
 * its part, then reading and writing single steps through the store. Each write reaches the store
 * before the next read, so every loop that shifts steps runs in the direction that reads a step
 * before anything overwrites it. Shifts reach the end of the whole lane at step 63, not just the
 * end of the page.
 */
#include "instrument/sequencer/seqBlockEdit.h"

#include "instrument/sequencer/sequencer.h"

#include <algorithm>

namespace {

constexpr int lastLaneIndex = numSeqLanes - 1;
constexpr int lastPageStep = seqStepsPerPart - 1;
constexpr int lastStepIndex = numSeqSteps - 1;
// 64 / 16 - 1 = 3, so parts run 0..3.
constexpr int lastPart = numSeqSteps / seqStepsPerPart - 1;

// A block cut to the lanes and to the part's page; page steps from `first` are lane steps from
// `page` + `first`.
struct tCutBlock {
    int page;
    int firstLane;
    int lastLane;
    int firstStep;
    int lastStep;

    bool empty() const { return firstLane > lastLane || firstStep > lastStep; }
    int length() const { return lastStep - firstStep + 1; }
};

// For example, part 2 with steps 14..20 gives page 32 and steps 14..15, which are lane steps
// 46..47. A negative part counts as part 0.
tCutBlock cut(const tSeqBlock& block) {
    return {seqStepsPerPart * std::clamp(block.part, 0, lastPart), std::max(block.firstLane, 0),
            std::min(block.lastLane, lastLaneIndex), std::max(block.firstStep, 0),
            std::min(block.lastStep, lastPageStep)};
}

void clearStep(tSeqStepStore& store, int lane, int step) {
    store.writeStep(lane, step, seqCodeOff, 0.0f);
}

void moveStep(tSeqStepStore& store, int lane, int to, int from) {
    const tSeqStep value = store.readStep(lane, from);
    store.writeStep(lane, to, value.code, value.volume);
}

} // namespace

void copyStepBlock(tSeqClipboard& clipboard, tSeqStepStore& store, const tSeqBlock& block) {
    const tCutBlock b = cut(block);
    if (b.empty()) return;
    clipboard.laneCount = b.lastLane - b.firstLane + 1;
    clipboard.stepCount = b.length();
    for (int r = 0; r < clipboard.laneCount; ++r)
        for (int j = 0; j < clipboard.stepCount; ++j)
            clipboard.step[r][j] = store.readStep(b.firstLane + r, b.page + b.firstStep + j);
}

void pasteStepBlock(tSeqClipboard& clipboard, tSeqStepStore& store, const tSeqBlock& block, bool insert) {
    // With the clipboard empty, the block itself is copied first. If that block is empty too, the
    // counts stay below 1 and the paste stops below.
    if (clipboard.stepCount < 1) copyStepBlock(clipboard, store, block);
    const int laneCount = std::clamp(clipboard.laneCount, 0, numSeqLanes);
    const int stepCount = std::clamp(clipboard.stepCount, 0, seqStepsPerPart);
    const tCutBlock b = cut(block);
    if (laneCount < 1 || stepCount < 1) return;
    if (block.targetLane < 0 || block.targetLane > lastLaneIndex) return;
    if (block.targetStep < 0 || block.targetStep > lastPageStep) return;
    // Only the lanes that fit from the target are pasted: three copied lanes at target lane 3 fill
    // lanes 3 and 4.
    const int rows = std::min(laneCount, numSeqLanes - block.targetLane);
    const int target = b.page + block.targetStep;

    // Inserting shifts the lane from the target on back by stepCount. For a target at 16 with 4
    // steps, step 59 lands on 63 and the old steps 60..63 are lost.
    if (insert)
        for (int r = 0; r < rows; ++r)
            for (int k = lastStepIndex; k >= target + stepCount; --k)
                moveStep(store, block.targetLane + r, k, k - stepCount);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < stepCount && target + j <= lastStepIndex; ++j) {
            const tSeqStep& value = clipboard.step[r][j];
            store.writeStep(block.targetLane + r, target + j, value.code, value.volume);
        }
}

void deleteStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool closeGap) {
    const tCutBlock b = cut(block);
    if (b.empty()) return;
    for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
        for (int s = b.page + b.firstStep; s <= b.page + b.lastStep; ++s)
            clearStep(store, lane, s);
    if (!closeGap) return;
    for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
        for (int from = b.page + b.lastStep + 1; from <= lastStepIndex; ++from) {
            // For a block of steps 4..7 on page 0, step 8 moves to 4 and is cleared, and so on, so
            // the lane's last four steps end up empty.
            moveStep(store, lane, from - b.length(), from);
            clearStep(store, lane, from);
        }
}

int doubleStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool moveRest) {
    const tCutBlock b = cut(block);
    if (b.empty()) return 0;
    const int length = b.length();
    const int first = b.page + b.firstStep;
    const int last = b.page + b.lastStep;
    if (moveRest)
        for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
            for (int k = lastStepIndex; k > last; --k)
                moveStep(store, lane, k, k - length);
    // From the back, so that every step is read before the stretched block reaches it.
    for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
        for (int i = last; i >= first; --i) {
            // The block's first step stays put and step i goes to 2i - first. For block 4..6, step
            // 6 goes to 8 with "===" on 9, step 5 to 6 and 7, and step 4 to 4 and 5. Targets past
            // 63 are skipped.
            const int d = 2 * i - first;
            if (d > lastStepIndex) continue;
            const tSeqStep value = store.readStep(lane, i);
            store.writeStep(lane, d, value.code, value.volume);
            if (d < lastStepIndex) store.writeStep(lane, d + 1, seqCodeContinue, value.volume);
        }
    return length;
}

int halfStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool moveRest) {
    const tCutBlock b = cut(block);
    if (b.empty()) return 0;
    const int length = b.length();
    // The block keeps every second step, the first one included: half its length, rounded up.
    const int kept = length - length / 2;
    const int first = b.page + b.firstStep;
    const int last = b.page + b.lastStep;
    if (length > 1)
        for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
            for (int j = 0; j < kept; ++j)
                moveStep(store, lane, first + j, first + 2 * j);
    // kept equals length only for a one-step block. Without moveRest, the back half of the block
    // keeps its old steps.
    if (!moveRest || kept == length) return length;
    // The steps after the block follow the kept half; the end of the lane is cleared.
    for (int lane = b.firstLane; lane <= b.lastLane; ++lane)
        for (int from = last + 1; from <= lastStepIndex; ++from) {
            // The shift is length / 2, the number of steps dropped from the block.
            moveStep(store, lane, from - (length - kept), from);
            clearStep(store, lane, from);
        }
    return length;
}
