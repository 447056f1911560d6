// The instrument: one object per plug-in instance, holding the whole engine beside the shell's
// members - the program, the engine state twice, the MIDI controller state of every channel, the
// voice order, meters and switches of its own, and the editor.
#pragma once

#include "editor/Ondrix_Editor.h"
#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/chanMIDI.h"
#include "instrument/engineState.h"
#include "instrument/state/program.h"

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

    // ---- Parameter index space, forms and texts ------------------------------------------------------
    // Classification of an index (instrument/state/paramSpace.h); the editor's page buttons
    // belong to the channel being edited. Pure arithmetic, no lock.
    virtual int getParamInfo(int index, int* chan, int* local);
    virtual int getParamInfoSeq(int local, int* lane, int* step, int* field);
    virtual int getParamInfoDrumSlot(int local, int* slot, int* field);
    // The float, integer and switch forms of a value of parameter `index` (any pointer may be
    // null); melody and drum parameters follow the channel's live mode. Takes no lock: the engine
    // converts under its own.
    virtual void doValue2param(int index, float value, float* f, int* i, bool* b);
    // The same for host parameter `slot`, through the host automation map.
    virtual void value2param(int slot, float value, float* f, int* i, bool* b);
    // Display text of a value (kParamTextSize bytes); true when not empty. Empty for an index
    // outside the stored parameters.
    bool doValue2string(int index, float value, char* text) override;
    // Value of a typed text in the parameter's own unit; true when the text was converted.
    bool doString2value(int index, const char* text, float& value) override;
    // The two conversions for host parameter `slot`: what the shell's text commands reach.
    bool value2string(int slot, float value, char* text) override;
    bool string2value(int slot, const char* text, float& value) override;
    // Name of a parameter (kParamTextSize bytes): with `bare` false prefixed with its channel, with
    // `bare` true with "Melody:" or "Drum:" for melody and drum parameters only.
    virtual void getParamName(int index, char* text, bool bare);
    virtual void getParamLabel(int index, char* text);
    // Text of the stored value.
    virtual void getParamDisplay(int index, char* text);
    // Sets a parameter from typed text, limited to 0..1; a text that does not convert sets the
    // stored value again, which leaves the setting as it was and shows it again.
    virtual void setParamDirectInput(int index, const char* text);

    // The stored value of a parameter; 0.0 outside the stored parameters. Reads only the program
    // for now: applying values to the engine comes with parameter application.
    virtual float getParam(int index);
    // Stores the value of a parameter (0..28,640; others are ignored). Stores only, for now.
    virtual void setParam(int index, float value);
    // The wavetable that a flat wave number selects, {0, 0} for none. No wavetable bank is
    // loaded yet, so it knows none.
    virtual void getWavetableID(int number, tWavetableID* out);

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

protected:
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    // The host's texts of host parameter `slot`: the name, label and display of the parameter
    // its slot drives, at most kVstParamTextSize bytes. Run without the shell's lock.
    void doGetParameterName(int32_t slot, char* text) override;
    void doGetParameterLabel(int32_t slot, char* text) override;
    void doGetParameterDisplay(int32_t slot, char* text) override;

private:
    // The channel being edited, read without a lock for the classification.
    int editedChan() const;
};

static_assert(sizeof(Ondrix::learnCount) == 6 * 133 * sizeof(int16_t));
static_assert(sizeof(Ondrix::voiceOrder) / sizeof(tVoiceOrderEntry) == 2048);
