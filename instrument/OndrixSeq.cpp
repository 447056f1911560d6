// The instrument's side of the step sequencer and the arpeggiator: the block edits of the
// sequencer page, which write through setParam.

#include "instrument/Ondrix.h"
#include "instrument/seqBlockEdit.h"
#include "instrument/sequencer.h"
#include "instrument/state/paramSpace.h"

namespace {

// The steps of the channel being edited: read from the live state, written as parameters.
class tLiveStepStore final : public tSeqStepStore {
public:
    // Bound to one channel for its whole life; editSeqBlock makes a fresh one for each edit, under
    // the instance lock.
    tLiveStepStore(Ondrix& engine, int chan) : engine(engine), chan(chan) {}

    tSeqStep readStep(int lane, int step) override {
        return engine.stateLive.chan[chan].lane[lane].step[step];
    }
    void writeStep(int lane, int step, int32_t code, float volume) override {
        // Each step takes two consecutive parameters, the note code then the volume, and lanes lie
        // laneSize apart: lane 1, step 3 gives laneFirst + laneSize + 6 within the channel, with
        // its volume at + 7.
        const int index = prm::chanIndex(chan, prm::laneFirst + prm::laneSize * lane + 2 * step);
        // The code is shifted up by seqMaxNoteOffset and scaled by 1/100 to become a parameter
        // value.
        engine.setParam(index, static_cast<float>(code + seqMaxNoteOffset) / 100.0f);
        engine.setParam(index + 1, volume);
    }

private:
    Ondrix& engine;
    int chan;
};

} // namespace

// Holds the instance lock through the whole edit, so the channel, its page and every step write
// come from one state; it returns whatever the edit returns, which is nothing for copy, paste and
// delete.
template <class Edit>
auto Ondrix::editSeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                          int lastStep, Edit edit) {
    kavoSyncScope hold(instanceLock);
    // Read once, after the lock is taken; both the store and the block use this channel.
    const int chan = prmGetCurChan();
    tLiveStepStore store(*this, chan);
    // seqPart, the 16-step page being edited, goes into the block alongside the caller's ranges.
    const tSeqBlock block{
        stateLive.chan[chan].seqPart, targetLane, targetStep, firstLane, lastLane, firstStep, lastStep};
    return edit(store, block);
}

void Ondrix::copySeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                          int lastStep) {
    // Copy fills the member seqClipboard, which the pastes later read.
    editSeqBlock(
        targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
        [this](tSeqStepStore& store, const tSeqBlock& block) { copyStepBlock(seqClipboard, store, block); });
}

void Ondrix::pasteSeqBlock(bool insert, int targetLane, int targetStep, int firstLane, int lastLane,
                           int firstStep, int lastStep) {
    editSeqBlock(targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
                 [this, insert](tSeqStepStore& store, const tSeqBlock& block) {
                     // insert is passed on unchanged; the clipboard is the one that copySeqBlock
                     // fills.
                     pasteStepBlock(seqClipboard, store, block, insert);
                 });
}

void Ondrix::deleteSeqBlock(bool closeGap, int targetLane, int targetStep, int firstLane, int lastLane,
                            int firstStep, int lastStep) {
    editSeqBlock(targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
                 [closeGap](tSeqStepStore& store, const tSeqBlock& block) {
                     deleteStepBlock(store, block, closeGap);
                 });
}

int Ondrix::doubleSeqBlock(bool moveRest, int targetLane, int targetStep, int firstLane, int lastLane,
                           int firstStep, int lastStep) {
    // Passes on the int that doubleStepBlock returns; halfSeqBlock does the same with
    // halfStepBlock.
    return editSeqBlock(targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
                        [moveRest](tSeqStepStore& store, const tSeqBlock& block) {
                            return doubleStepBlock(store, block, moveRest);
                        });
}

int Ondrix::halfSeqBlock(bool moveRest, int targetLane, int targetStep, int firstLane, int lastLane,
                         int firstStep, int lastStep) {
    return editSeqBlock(targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
                        [moveRest](tSeqStepStore& store, const tSeqBlock& block) {
                            return halfStepBlock(store, block, moveRest);
                        });
}
