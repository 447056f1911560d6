// The instrument's side of the step sequencer and the arpeggiator: the keys their channels
// capture in noteOn and release in noteOff, their ticks in the audio block, and the block edits of
// the sequencer page, which write through setParam.

#include "instrument/Ondrix.h"
#include "instrument/engineCallHook.h"
#include "instrument/files/config.h"
#include "instrument/sequencer/arpeggiator.h"
#include "instrument/sequencer/seqBlockEdit.h"
#include "instrument/sequencer/sequencer.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramSpace.h"

namespace {

// The steps of the channel being edited: read from the live state, written as parameters.
class tLiveStepStore final : public tSeqStepStore {
public:
    tLiveStepStore(Ondrix& engine, int chan) : engine(engine), chan(chan) {}

    tSeqStep readStep(int lane, int step) override {
        return engine.stateLive.chan[chan].lane[lane].step[step];
    }
    void writeStep(int lane, int step, int32_t code, float volume) override {
        const int index = prm::chanIndex(chan, prm::laneFirst + prm::laneSize * lane + 2 * step);
        engine.setParam(index, static_cast<float>(code + seqMaxNoteOffset) / 100.0f);
        engine.setParam(index + 1, volume);
    }

private:
    Ondrix& engine;
    int chan;
};

} // namespace

template <class Edit>
auto Ondrix::editSeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                          int lastStep, Edit edit) {
    kavoSyncScope hold(instanceLock);
    const int chan = prmGetCurChan();
    tLiveStepStore store(*this, chan);
    const tSeqBlock block{
        stateLive.chan[chan].seqPart, targetLane, targetStep, firstLane, lastLane, firstStep, lastStep};
    return edit(store, block);
}

void Ondrix::copySeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                          int lastStep) {
    editSeqBlock(
        targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
        [this](tSeqStepStore& store, const tSeqBlock& block) { copyStepBlock(seqClipboard, store, block); });
}

void Ondrix::pasteSeqBlock(bool insert, int targetLane, int targetStep, int firstLane, int lastLane,
                           int firstStep, int lastStep) {
    editSeqBlock(targetLane, targetStep, firstLane, lastLane, firstStep, lastStep,
                 [this, insert](tSeqStepStore& store, const tSeqBlock& block) {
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

// ---- The players in the audio block and in noteOn / noteOff ---------------------------------------

// What the sequencer's and the arpeggiator's steps need of the instance: its voices, its random
// source and the editor's step lamp. The players tick only in the block, which holds the instance
// lock and syncConfig: their notes start without taking either again.
class Ondrix::tPlayerVoices final : public tSeqVoices, public tArpVoices {
public:
    explicit tPlayerVoices(Ondrix& engine) : engine(engine) {}

    int32_t noteOn(int chan, int note, int velocity, int transpose) override {
        return engine.noteOnLocked(chan, chan, note, velocity, false, true, transpose, linearVelocityCurve);
    }
    void polyRelease(int chan, int32_t serial) override { engine.polyRelease(chan, serial); }
    int findPoly(int chan, int32_t serial) override { return engine.findPoly(chan, serial); }
    int velocityCurve() override { return config.velocityCurve; }
    void stepPlayed(int chan, int rel) override {
        engine.sendParamChange(evSeqStep + chan, static_cast<float>(rel) / 63.0f);
        engine.timeProgressing = true;
    }

    void noteOn(int chan, int note, int velocity) override {
        engine.noteOnLocked(chan, chan, note, velocity, true, false, 0, -1);
    }
    int32_t random() override { return engine.randomSource.next(); }
    void stepPlayed(int) override { engine.timeProgressing = true; }

private:
    static constexpr int linearVelocityCurve = 3;
    Ondrix& engine;
};

tPlayClock Ondrix::playClock() const {
    // The block loop has put the instrument's own tempo and position here in own-tempo mode.
    return {timePPQ, timeBPM / 60.0 / getSampleRate(), timePlaying};
}

bool Ondrix::playersRunning(bool (*chanRunning)(const tChanState&)) const {
    if (timeProgressing) return true;
    for (const tChanState& c : stateLive.chan)
        if (chanRunning(c)) return true;
    return false;
}

void Ondrix::restartSongWhenIdle(bool running) {
    if (running || timePlaying) return;
    timePPQ = 0.0;
    ownPPQ = 0.0;
}

void Ondrix::seqCapture(int ch, int key, int velocity) {
    tChanState& c = stateLive.chan[ch];
    seqCaptureKey(c, key, velocity);
    const bool running = playersRunning(&seqChanRunning);
    restartSongWhenIdle(running);
    seqSyncStart(c, timePPQ, timePlaying, running);
    pushHeldKey(ch, key);
    playKeyboard(ch, key, true);
}

void Ondrix::seqRelease(int ch, int key) {
    tChanState& c = stateLive.chan[ch];
    if (c.seqLatch) return;
    if (seqReleaseKey(c, key)) updateProgressingLocked();
}

void Ondrix::arpCapture(int ch, int key, int velocity) {
    tChanState& c = stateLive.chan[ch];
    arpCaptureKey(c, key, velocity);
    const bool running = playersRunning(&arpChanRunning);
    restartSongWhenIdle(running);
    arpSyncStart(c.melody, timePPQ, timePlaying, running);
    pushHeldKey(ch, key);
    playKeyboard(ch, key, true);
}

void Ondrix::arpRelease(int ch, int key) {
    tMelodyChan& m = stateLive.chan[ch].melody;
    if (sharedFlag(m.arpLatch)) return;
    arpReleaseKey(m, key, timePPQ);
    updateProgressingLocked();
}

void Ondrix::doSeq(int chan, int count) {
    // The block tests watch the sub-blocks through the hook.
    if (tEngineCallHook* hook = engineCallHook()) hook->seq(*this, chan, count);
    // A channel without its sequencer on (most, and every idle one) has nothing to tick.
    if (chan < 0 || chan >= numChannels || !stateLive.chan[chan].seqOn) return;
    tPlayerVoices voices(*this);
    seqTick(stateLive.chan[chan], chan, playClock(), count, voices);
}

void Ondrix::doArp(int chan, int count) {
    // A channel whose arpeggiator is off (most) leaves before the clock and the voices are built.
    if (chan < 0 || chan >= numChannels || stateLive.chan[chan].mode != chanModeMelody ||
        !arpTicks(stateLive.chan[chan]))
        return;
    tPlayerVoices voices(*this);
    arpTick(stateLive.chan[chan], chan, playClock(), count, voices);
}
