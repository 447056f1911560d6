// The instrument: one object per plug-in instance, holding the whole engine beside the shell's
// members - the program, the engine state twice, the MIDI controller state of every channel, the
// voice order, meters and switches of its own, and the editor.
#pragma once

#include "editor/Ondrix_Editor.h"
#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/chanMIDI.h"
#include "instrument/engineState.h"
#include "instrument/state/program.h"

#include <bitset>
#include <cstdint>

class Ondrix : public KestrovaVSTInstrument {
public:
    // The engine's records under the instrument's name; they are defined apart so that the effects
    // and the tests build without the instrument.
    using tProgram = ::tProgram;
    using tSFX = ::tSFX;
    using tIFX = ::tIFX;
    using tMelodyChan = ::tMelodyChan;
    using tDrumChan = ::tDrumChan;
    using tEnvADSR = ::tEnvADSR;
    using tEnvFollower = ::tEnvFollower;
    using tLFO = ::tLFO;
    using tWavetableID = ::tWavetableID;

    explicit Ondrix(audioMasterCallback hostCallback);
    ~Ondrix() override;

    // The start-up state: meters, clip flags, song position and switches cleared, both copies of
    // the engine state reset, the sequencer clipboard empty.
    virtual void resetState();
    // Prepares the instance; count is the number of live instances, the first instance (count
    // below 2) also builds the process-wide tables. True when the instance can run.
    virtual bool initProcess(int32_t count);

    // The program's tempo and its tempo-follows-host switch.
    virtual float prmGetBPM();
    virtual bool prmGetBPMSync();

    // ---- Audio block ---------------------------------------------------------------------------------
    // Sets the four output meters to full scale and clears both clip flags, so that the meters
    // fall back from the top.
    virtual void resetMasterLevels();
    // One sub-block of the sequencer of a channel that is on.
    virtual void doSeq(int chan, int count);
    // One sub-block of a melody or drum channel, added into `bus` (a stereo pair) and into the
    // send pairs `chorus` and `reverb`, each null while its send is off or the channel plays on
    // the sub pair.
    virtual void doProcessMelody(int chan, float** bus, int count, float** chorus, float** reverb);
    virtual void doProcessDrum(int chan, float** bus, int count, float** chorus, float** reverb);
    // Removes a finished voice of a channel.
    virtual void polyDelete(int chan, int voice);
    // Executes a MIDI message: status, data 1 and data 2.
    virtual void executeEvent(const char* midi);
    // Executes a system-exclusive message of the host's list; the event and its bytes stay the
    // host's and are only read.
    virtual void executeSysEx(const VstMidiSysexEvent* event);

    // ---- Engine state, in this order ---------------------------------------------------------------
    int16_t learnCount[numLearnTables][numLearnCounters]{};
    double ownPPQ{};        // the instrument's own song position, in beats
    bool timeProgressing{}; // a sequencer or an arpeggiator is running on some channel
    float masterLevel[4]{}; // peak of main left, main right, sub left, sub right
    bool masterClip[2]{};   // main pair, sub pair
    float chanLevel[numChannels]{};
    bool forcedStereoMixdown{};
    bool detectMode{};
    tProgram program{};
    tEngineState stateCurrent{}; // smoothed values the renderers read; owns no effects
    tEngineState stateLive{};    // what every update writes, with the running state and the effects
    bool updatingParams{};       // a bulk update of parameters is running
    tSeqClipboard seqClipboard{};
    tChanMIDI chanMIDI[numChannels]{};
    int16_t voiceSerial{};
    int32_t voiceOrderCount{};
    tVoiceOrderEntry voiceOrder[voiceOrderSize]{}; // sounding voices, oldest first
    // The instrument's side of the editor; the shell's own editor pointer is the part the host
    // drives. Null until the host opens the instance.
    Ondrix_Editor* editor{};

    // Events of one host list whose bank select or program change the block has pulled forward
    // to the control change before it; the host's list itself is never written. Events past this
    // many run in list order without being pulled forward.
    static constexpr int32_t maxMarkedEvents = 4096;

protected:
    // Both forms run with denormal numbers flushed to zero (tDenormalGuard).
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void doProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
    // The block: outputs 0 and 1 are the main pair, 2 and 3 the sub pair; with `replacing` false
    // the block adds into them. Runs under the instance lock and takes the configuration lock.
    virtual void _doProcess(float** outputs, int32_t n, bool replacing);

private:
    // The sub-block buses, filled by the renderers.
    struct tBlockBuses;

    // Renders `count` samples of the block into the outputs from sample `at` on.
    void renderSamples(float** outputs, int32_t at, int32_t count, bool replacing, bool mixDown,
                       double beatsPerSample);
    void renderSubBlock(float** outputs, int32_t at, int count, bool replacing, bool mixDown);
    // Executes at once the bank selects and the program change that follow the control change of
    // event `index` at the rendering position `position`, and marks them.
    void pullProgramForward(const VstEvents* events, int32_t index, int32_t position);
    void runDetectPasses(int count);
    void sendBlockNotifications();

    std::bitset<maxMarkedEvents> executedEvents;
};

static_assert(sizeof(Ondrix::learnCount) == 6 * 133 * sizeof(int16_t));
static_assert(sizeof(Ondrix::voiceOrder) / sizeof(tVoiceOrderEntry) == 2048);
