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

class kavoFile;
struct tConfig;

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

    // ---- Configuration (files/config.cpp) ----------------------------------------------------------
    // The process's configuration record, shared by every instance. Each operation takes the
    // instance lock and then syncConfig for as long as it touches the record, and never holds
    // either while a file is read or written.
    virtual void loadDefaultConfig();
    // Reads "Ondrix.con" of the user folder over the record: 0, or 3 (cannot be opened, or no
    // user folder), 4 (another kind of file) or 5 (unknown version); the record changes only
    // with 0.
    virtual int loadConfig();
    // Writes the record to "Ondrix.con": 0, or 3 with the old file left as it was. Must not be
    // called while holding syncConfig.
    virtual int saveConfig();
    virtual void getConfigValue(tConfig* out);
    // Replaces the record and saves it.
    virtual void setConfigValue(tConfig& record);
    // A name that is not empty becomes the skin (at most 31 bytes, "Default" for a name that
    // could lead out of the skins folder), is saved and is sent to the editor; a percent above 0
    // is sent to the editor as the interface scale, and is not stored.
    virtual void setSkin(const kavoStr& name, int percent);

    // ---- Data files (files/) -----------------------------------------------------------------------
    // Moves the open file aside to "<its path>.<local date and time>.bak"; true when it moved.
    virtual bool backupFile(kavoFile& file);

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
};

static_assert(sizeof(Ondrix::learnCount) == 6 * 133 * sizeof(int16_t));
static_assert(sizeof(Ondrix::voiceOrder) / sizeof(tVoiceOrderEntry) == 2048);
