// The instrument: one object per plug-in instance, holding the whole engine beside the shell's
// members - the program, the engine state twice, the MIDI controller state of every channel, the
// voice order, meters and switches of its own, and the editor.
#pragma once

#include "editor/Ondrix_Editor.h"
#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/chanMIDI.h"
#include "instrument/engineState.h"
#include "instrument/files/sampleList.h"
#include "instrument/state/program.h"
#include "instrument/tuningScale.h"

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
    using tSampleID = ::tSampleID;
    using tSample = ::tSample;
    using tTuningScale = ::tTuningScale;

    explicit Ondrix(audioMasterCallback hostCallback);
    ~Ondrix() override;

    // The start-up state: meters, clip flags, song position and switches cleared, both copies of
    // the engine state reset, the sequencer clipboard empty.
    virtual void resetState();
    // Prepares the instance; count is the number of live instances, the first instance (count
    // below 2) also builds the process-wide tables and the default program, which every instance
    // then starts from. True when the instance can run.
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

    // ---- Program record, default program and host chunk ----------------------------------------------
    // The program number n is always 0, the instance's one program; -1 also means it.
    // Sets the record's byte-order mark to the instance's own; null: the program.
    virtual void setEndian(tProgram* record);
    // Reverses the records of the other byte order among count records.
    virtual void convertProgramEndian(tProgram* records, int count);
    // Gives a record of size bytes that ends before the tuning fields the configuration's scale.
    virtual void convertProgramVersion(tProgram* record, int size);
    // Builds the process's default program (the first instance does, at start-up).
    virtual void makeDefaultProgram();
    // Rebuilds channel ch of the default program (-1: the channel being edited).
    virtual void makeDefaultChanProgram(int ch);
    // Copies the default program over program n.
    virtual void resetParams(int n);
    // In program n: channel ch without name and patch, with the default program's values.
    virtual void resetChanParams(int ch, int n);
    // Names the program (at most 23 characters) and reports event 29179 with category + 1, or 0
    // when category or patch is negative.
    virtual void setProgName(const char* name, int category, int patch);
    // The channel's name in the program; empty for a channel outside 0..15.
    virtual const char* getChanName(int ch);
    // Names channel ch (at most 23 characters) and reports event 28902 + ch.
    virtual void setChanName(int ch, const char* name);
    // The list position of the category and the patch loaded into channel ch: true only when the
    // channel record names a loaded category and a patch inside it. Both -1 otherwise.
    virtual bool getCurPatch(int ch, int* category, int* patch);
    // A key or velocity range whose low end lies above its high end is turned around through
    // setParam.
    virtual void checkChanRange(int ch, tMelodyChan* fields);
    virtual void checkChanRange(int ch, tDrumChan* fields);
    // Stores category (a list position) and patch as the preset a new instance loads into channel
    // 1; shows an error box when the preference cannot be written. True when stored.
    virtual bool setInitialPreset(int category, int patch);

    // ---- Stand-ins until parameter application and the voices exist -----------------------------------
    // Sets the bulk-update flag, reports it with event 29191 and returns the flag it replaced.
    virtual bool setUpdatingParams(bool on);
    // Writes the live global values back into program n; nothing yet.
    virtual void preserveGlobalParams(int n, bool withSFX);
    // Silences channel ch (-1: all); nothing sounds yet.
    virtual void allSoundOff(int ch, bool keepInserts);

    // ---- Tuning scales (OndrixTuning.cpp) -------------------------------------------------------------
    // Copies the program's scale number and offsets into out; nothing for null.
    virtual void getTuningScale(tTuningScale* out);
    // Selects scale n for the program: its number and a copy of its offsets, from the presets or
    // from the configuration's user scales. n below 0 selects the program's own number again; a
    // number that names no scale selects scale 0. Tells the editor (event 29185).
    virtual void setTuningScale(int n);
    // The program's offset of a pitch class (limited to 0..11), -99..99 cents.
    virtual int getTuningScaleCent(int pitchClass);
    // Sets the program's offset of a pitch class 0..11, limited to -99..99 cents; while a user
    // scale is selected the configuration's copy of that scale gets it too.
    virtual void setTuningScaleCent(int pitchClass, int cents);

    // ---- Factory banks, process-wide: loaded by the first instance, freed by the last --------------
    // Loads the banks of the application data folder: the sample banks first, since the wavetables'
    // key regions are checked against them.
    virtual void loadData();
    // Every sample bank with its data; false at the first bank that cannot be used (after its box).
    virtual bool loadSamples();
    // The data of the region's sample, read from its bank when they are not in memory. Never on the
    // audio thread.
    virtual bool load1Sample(tSampleID* region);
    // load1Sample for every region of the wavetable; true.
    virtual bool load1WavetableSamples(tWavetableID* wavetable);
    // The data of every sample; with all the banks too.
    virtual void freeSamples(bool all);
    virtual bool loadWavetables();
    virtual void freeWavetables();

    // ---- Configuration (files/ondrixFiles.cpp) ------------------------------------------------------------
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

    // ---- Data files (files/ondrixFiles.cpp) ---------------------------------------------------------------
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
    // The host's texts of host parameter `slot`: the name, label and display of the parameter
    // its slot drives, at most kVstParamTextSize bytes. Run without the shell's lock.
    void doGetParameterName(int32_t slot, char* text) override;
    void doGetParameterLabel(int32_t slot, char* text) override;
    void doGetParameterDisplay(int32_t slot, char* text) override;

    // The host's chunk is a copy of the program taken under the instance lock, which stays valid
    // until the next request; a chunk handed in is checked in a scratch record and becomes the
    // program only when it passes.
    int32_t doGetChunk(void** data, bool isPreset) override;
    int32_t doSetChunk(const void* data, int32_t byteSize, bool isPreset) override;
    // Silences every channel, then applies every value of program n as one bulk update and has
    // the editor show it all again.
    void doSetProgram(int32_t n) override;
    void doSetProgramName(const char* name) override;
    void doGetProgramName(char* text) override;
    bool doGetProgramNameIndexed(int32_t category, int32_t n, char* text) override;
    bool doCopyProgram(int32_t n) override;

private:
    // The channel being edited, read without a lock for the classification.
    int editedChan() const;

    tProgram chunkOut{};     // what the host's last chunk request was handed
    tProgram chunkScratch{}; // where a chunk from the host is checked
};

static_assert(sizeof(Ondrix::learnCount) == 6 * 133 * sizeof(int16_t));
static_assert(sizeof(Ondrix::voiceOrder) / sizeof(tVoiceOrderEntry) == 2048);
