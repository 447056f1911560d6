#pragma once

// The block edits of the sequencer page: copy, paste, delete, double and half a block of steps of
// one 16-step part. They read the steps as they stand and write every step through a store that
// keeps the program and the editor in step (the instrument's setParam), in the order below, since
// later reads see earlier writes.

#include "instrument/sequencer/seqLane.h"

#include <cstdint>

// Where the steps of the channel being edited are read and written. Lanes 0..4, steps 0..63.
class tSeqStepStore {
public:
    virtual tSeqStep readStep(int lane, int step) = 0;
    virtual void writeStep(int lane, int step, int32_t code, float volume) = 0;

protected:
    ~tSeqStepStore() = default;
};

// The arguments of a block edit as the page passes them: the part (16-step page) and, within it,
// the target of a paste and the block's lanes and steps.
struct tSeqBlock {
    int part;
    int targetLane;
    int targetStep;
    int firstLane;
    int lastLane;
    int firstStep;
    int lastStep;
};

// Each edit keeps to lanes 0..4, steps 0..15 of the part and parts 0..3, whatever it is given;
// an empty block, or a paste target outside the page, changes nothing.
void copyStepBlock(tSeqClipboard& clipboard, tSeqStepStore& store, const tSeqBlock& block);
// Copies the block first when the clipboard is empty; with `insert` the steps from the target on
// move back to make room.
void pasteStepBlock(tSeqClipboard& clipboard, tSeqStepStore& store, const tSeqBlock& block, bool insert);
// Clears the block; with `closeGap` the steps after it move up to close the gap.
void deleteStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool closeGap);
// Stretches the block to twice its length, every step followed by "===", with `moveRest` moving
// the steps after it back; the block's length, 0 when empty.
int doubleStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool moveRest);
// Squeezes the block into its first half (rounded up), every second step; with `moveRest` the
// steps after it move up behind the half. The block's length, 0 when empty.
int halfStepBlock(tSeqStepStore& store, const tSeqBlock& block, bool moveRest);
