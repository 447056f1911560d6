// The instrument: one object per plug-in instance, holding the whole engine beside the shell's
// members - the program, the engine state twice, the MIDI controller state of every channel, the
// voice order, meters and switches of its own, and the editor.
#pragma once

#include "framework/shell/KestrovaVSTInstrument.h"
#include "instrument/editorLink.h"
#include "instrument/engineState.h"
#include "instrument/files/sampleList.h"
#include "instrument/midi/chanMIDI.h"
#include "instrument/randomSource.h"
#include "instrument/sequencer/playClock.h"
#include "instrument/state/program.h"
#include "instrument/state/tuningScale.h"

#include <bitset>
#include <cstdint>
#include <functional>

struct tWavetable;
struct tDrumChanRun;
struct tMelodyChanRun;
struct tDrumVoiceJob;
class kavoFile;
struct tConfig;
struct tMIDIMessage;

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
    // Loads the process-wide banks: the sample banks first, since the wavetables' key regions are
    // checked against them, then the wavetables, the factory and the user patches, and four empty
    // user banks when fewer exist. The first instance does it while it is built.
    virtual void loadData();
    // Resets the MIDI controller state of channel ch, or of all 16 when ch is negative: pitch bend
    // centred, volume 100, pan 64, expression 127, pedals up, no RPN or NRPN selected. keep leaves
    // bank select, modulation, the rhythm-part flag and the poly flag as they were.
    virtual void resetMIDIControls(int ch, bool keep);
    // "Ondrix main" for outputs 0 and 1, "Ondrix sub" for 2 and 3, each active and stereo; false
    // and nothing written for any other index.
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;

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

    // ---- Parameter application -----------------------------------------------------------------------
    // The stored value of a parameter; 0.0 outside the stored parameters (negative indices too).
    virtual float getParam(int index);
    // Every change of a stored setting ends here. For a stored index: the value passes the value
    // gate, is stored in the program, converted and applied to the live engine state with the side
    // effects of the change, all under the instance lock; the stored value is then reported to the
    // editor. An editor index (above 28,640) is only reported, a negative index ignored.
    virtual void setParam(int index, float value);
    // A change from the editor: through the host parameter that the index owns, so that the host
    // records it, or straight to setParam when it owns none. The slot is looked up and its
    // parameter set under the instance lock and syncConfig; the host is told after both are let go.
    virtual void setParamAutomated(int index, float value);
    // Sets the bulk-update flag, reports it with evBulkUpdate (1.0 or 0.0) after releasing the lock
    // and returns the flag it replaced. Callers restore the old flag, so updates nest.
    virtual bool setUpdatingParams(bool on);
    // Re-send stored values as one bulk update: to the engine (every value applied again, without
    // the side effects that keep playing notes consistent) or to the editor's queue. Channel -1
    // means every channel.
    virtual void updateParams(bool toEngine);
    virtual void updateGlobalParams(bool toEngine);
    virtual void updateSFXParams(bool toEngine);
    virtual void updateChanParams(int ch, bool toEngine, bool keepDrumView);
    virtual void updateChanCommonParams(int ch, bool toEngine);
    virtual void updateChanSeqParams(int ch, bool toEngine);
    virtual void updateChanMDParams(int ch, bool toEngine, bool keepDrumView);
    // The 17 values of drum slot `slot` (-1: all 65) of the channel being edited.
    virtual void updateChanDrumSlotParams(int slot, bool toEngine);
    // Writes the live global values back into program n (-1: the current one), the send effects'
    // switches and parameters too with `withSFX`.
    virtual void preserveGlobalParams(int n, bool withSFX);
    // The layer of linked channels around channel ch; either pointer may be null.
    virtual void getLinkedChans(int ch, int* first, int* last);

    // ---- The editor's accessors, each under the instance lock -------------------------------------
    virtual float prmGetBPM();
    // A tempo that is not finite is ignored; any other is limited to 1..999 beats per minute.
    virtual void prmSetBPM(float bpm);
    virtual bool prmGetBPMSync();
    virtual void prmSetBPMSync(bool on);
    virtual int prmGetMode();
    virtual void prmSetMode(int mode);
    virtual int prmGetCurChan();
    virtual void prmSetCurChan(int ch);
    virtual int prmGetCurDrumSlot(int ch);
    virtual void prmSetCurDrumSlot(int ch, int slot);
    virtual bool getPriority();
    virtual bool getMasterIFXOn();
    // Channel ch 0..15, insert k 0..1, drum slot s 0..64, lane l 0..4, step i 0..63; outside
    // these the answer is false or 0.
    virtual bool getChanOn(int ch);
    virtual int getChanMode(int ch);
    virtual int getChanBus(int ch);
    virtual int getChanTranspose(int ch);
    // Voices sounding on the channel.
    virtual int getChanPoly(int ch);
    virtual int getChanIFXType(int ch, int k);
    virtual int getChanDrumMuteGroup(int ch, int s);
    virtual bool getChanDrumMIDISelect(int ch);
    virtual bool getSeqOn(int ch);
    virtual int getSeqPart(int ch);
    virtual bool getSeqTriplet(int ch);
    virtual int getSeqLen(int ch);
    virtual bool getSeqLaneOn(int ch, int l);
    virtual int getSeqLaneBase(int ch, int l);
    virtual int getSeqStepNote(int ch, int l, int i);
    virtual float getSeqStepVolume(int ch, int l, int i);
    virtual bool getTimeProgressing();
    virtual bool getForcedStereoMixdown();
    virtual tProgram* getCurProgram();

    // ---- Block edits of the sequencer page ----------------------------------------------------------
    // On the channel being edited and its "Seq.Part": step s means step 16 x part + s. Every step is
    // written through setParam, so the program and the editor follow. A range is cut to lanes 0..4
    // and steps 0..15; an empty one, or a paste target outside them, changes nothing.
    // The block goes to seqClipboard (at most 5 lanes of 16 steps).
    virtual void copySeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                              int lastStep);
    // Pastes the clipboard at the target (copying the block first when the clipboard is empty);
    // `insert` moves the steps from the target on back to make room.
    virtual void pasteSeqBlock(bool insert, int targetLane, int targetStep, int firstLane, int lastLane,
                               int firstStep, int lastStep);
    // Clears the block; `closeGap` moves the steps after it up.
    virtual void deleteSeqBlock(bool closeGap, int targetLane, int targetStep, int firstLane, int lastLane,
                                int firstStep, int lastStep);
    // Stretches the block to twice its length, each step followed by "==="; `moveRest` moves the steps
    // after it back. The block's length.
    virtual int doubleSeqBlock(bool moveRest, int targetLane, int targetStep, int firstLane, int lastLane,
                               int firstStep, int lastStep);
    // Keeps every second step of the block in its first half (rounded up); `moveRest` moves the steps
    // after it up behind that half. The block's length.
    virtual int halfSeqBlock(bool moveRest, int targetLane, int targetStep, int firstLane, int lastLane,
                             int firstStep, int lastStep);

    // ---- MIDI interpreter (midi/ondrixMIDI.cpp) -----------------------------------------------------------
    // Executes one channel message: channel 0..15, type 0x80..0xE0, data 0..127 (each limited to its
    // range). Takes the instance lock, then syncConfig, for the whole message.
    virtual void executeEvent(int ch, int type, int data1, int data2);
    // The three bytes of a message, status first, executed as the message of the host would be;
    // the data bytes count by their low 7 bits. Null does nothing.
    virtual void executeEvent(char* message);
    // Executes a system-exclusive message of `length` bytes, 0xF0 and 0xF7 included. The bytes
    // stay the caller's (the host's, in a block) and are only read, never past the length. No
    // bytes do nothing.
    virtual void executeSysEx(const uint8_t* data, int32_t length);
    // General MIDI reset: controllers, the program's parameters, patch 0 of the first category on
    // every channel (of the second on the rhythm part, channel 10), program name "GM Default".
    virtual void GMReset();
    // GMReset keeping "Master.Volume".
    virtual void GSReset();
    // Set the controller assignment of the parameter at `index` of the table's range (GL global,
    // CH channel, SQ sequencer, MD melody row 0 or drum row 1, CT editor controls) to the source
    // `code` 0..131, mapped onto minimum..maximum, reversed or not. An index or code outside the
    // table asserts in debug builds and is ignored otherwise. The assignments are shared by every
    // instance of the process.
    virtual void regMIDIassignGL(short code, int index, float minimum, float maximum, bool reversed);
    virtual void regMIDIassignCH(short code, int index, float minimum, float maximum, bool reversed);
    virtual void regMIDIassignMD(int row, short code, int index, float minimum, float maximum, bool reversed);
    virtual void regMIDIassignSQ(short code, int index, float minimum, float maximum, bool reversed);
    virtual void regMIDIassignCT(short code, int index, float minimum, float maximum, bool reversed);
    // Saves the controller assignments when MIDI learn has changed them since the last save; learn
    // runs on the audio thread, where no file is written. Never call it from the audio thread.
    // The result of the save, 0 when there was nothing to save.
    virtual int saveAutomationIfChanged();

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
    // Names the program (at most 23 characters) and reports evProgramName with category + 1, or 0
    // when category or patch is negative.
    virtual void setProgName(const char* name, int category, int patch);
    // The channel's name in the program; empty for a channel outside 0..15.
    virtual const char* getChanName(int ch);
    // Names channel ch (at most 23 characters) and reports evChanName + ch.
    virtual void setChanName(int ch, const char* name);
    // The list position of the category and the patch loaded into channel ch: true only when the
    // channel record names a loaded category and a patch inside it. Both -1 otherwise.
    virtual bool getCurPatch(int ch, int* category, int* patch);
    // The category number and the patch index that the program's record of channel ch names, as
    // they are stored (a number above 999 or a patch of -1 names none); false, both -1, for a
    // channel outside 0..15. Either pointer may be null.
    virtual bool getChanPatchRecord(int ch, int* number, int* patch);
    // A key or velocity range whose low end lies above its high end is turned around through
    // setParam.
    virtual void checkChanRange(int ch, tMelodyChan* fields);
    virtual void checkChanRange(int ch, tDrumChan* fields);
    // Stores category (a list position) and patch as the preset a new instance loads into channel
    // 1; shows an error box when the preference cannot be written. True when stored.
    virtual bool setInitialPreset(int category, int patch);

    // ---- Tuning scales (state/ondrixTuning.cpp) -----------------------------------------------------------
    // Copies the program's scale number and offsets into out; nothing for null.
    virtual void getTuningScale(tTuningScale* out);
    // Selects scale n for the program: its number and a copy of its offsets, from the presets or
    // from the configuration's user scales. n below 0 selects the program's own number again; a
    // number that names no scale selects scale 0. Tells the editor (evTuningChanged).
    virtual void setTuningScale(int n);
    // The program's offset of a pitch class (limited to 0..11), -99..99 cents.
    virtual int getTuningScaleCent(int pitchClass);
    // Sets the program's offset of a pitch class 0..11, limited to -99..99 cents; while a user
    // scale is selected the configuration's copy of that scale gets it too.
    virtual void setTuningScaleCent(int pitchClass, int cents);

    // ---- Voices and polyphony ------------------------------------------------------------------------
    // Every note of the system starts here: a key 0..127 on the channels first..last (each limited to
    // 0..15, visited from the last to the first) with a velocity 0..127 (above 127 counts as 127),
    // or below 0 to move the pitch of a monophonic melody channel only. `transpose` (-48..48)
    // retunes drum notes of the sequencer; `velocityCurve` 0..6, or below 0 for the configured one.
    // Returns the serial shared by every voice the call started. Takes the instance lock, then the
    // configuration lock.
    virtual int32_t noteOn(int firstChan, int lastChan, int key, int velocity, bool fromArp, bool fromSeq,
                           int transpose, int velocityCurve);
    // Releases a key on the channels first..last (limited to 0..15): a key below 0 releases no held
    // key. Takes the instance lock, then the configuration lock.
    virtual void noteOff(int firstChan, int lastChan, int key, bool fromSeqOrArp);
    // Removes the voice order's entry of (ch, serial); true when there was one.
    virtual bool removeVoice(int ch, int32_t serial);
    // Frees a record of a full channel for a new voice: the record after the last one set up, in
    // rotation. The caller sets it up and counts it again.
    virtual void overridePoly(int ch);
    // Fades the channel's oldest voice that is not fading yet; true when there was one.
    virtual bool fadeOldestPoly(int ch);
    // Removes a finished voice (record `voice`) of the channel. Takes both locks.
    virtual void polyDelete(int ch, int voice);
    // The record of the channel's voice of this serial, or -1.
    virtual int findPoly(int ch, int32_t serial);
    // The key of the channel's voice of this serial counts as released.
    virtual void polyRelease(int ch, int32_t serial);
    // Reports the voice counts to the editor; with `rebuild` the voice order first keeps only the
    // entries of sounding voices of channels that are on.
    virtual void updateVoices(bool rebuild);
    // Whether a sequencer or an arpeggiator holds keys anywhere (timeProgressing).
    virtual void updateProgressing();
    // Drops every voice of channel ch (-1: all channels) at once, without a fade, and resets its
    // inserts unless `keepInserts`; then the notes-off below.
    virtual void allSoundOff(int ch, bool keepInserts);
    // Fades every voice of channel ch (-1: all), forgets its held keys and the running state of its
    // sequencer, arpeggiator and LFO, and sets its meter to `meterValue`.
    virtual void allNotesOff(int ch, float meterValue);
    // Notes off on every channel with the meters at full scale, and the pedals up.
    virtual void panic();
    // Sustain and sostenuto of all 16 channels up.
    void releasePedals();
    // The key lamp of a note (21..108 only) and the pad lamp of a drum slot, in the editor.
    virtual void playKeyboard(int ch, int note, bool on);
    virtual void playDrumSlot(int ch, int slot, bool on);
    // The sequencer's and the arpeggiator's side of a key that their channel captures instead of
    // sounding it: the key joins the chord, the pattern finds its start by the sync setting, and the
    // key counts as held. A capture while no player runs and the host stands still restarts the song
    // position (and the instrument's own) from 0.
    virtual void seqCapture(int ch, int key, int velocity);
    virtual void arpCapture(int ch, int key, int velocity);
    // A key released on such a channel leaves the chord, unless the player is latched. The capture
    // and the release run inside noteOn and noteOff, under their locks.
    virtual void seqRelease(int ch, int key);
    virtual void arpRelease(int ch, int key);

    // ---- Wavetable lookup ----------------------------------------------------------------------------
    // The wavetable that a flat wave number (category x 128 + wavetable) selects: {0, 0} for 0 and
    // for a number whose category is not loaded or holds no such wavetable.
    virtual void getWavetableID(int number, tWavetableID* out);
    // The key region of the wavetable that plays the note: the first, in stored order, whose top key
    // is at or above it. Null for no wavetable, one without regions, or a note above every region.
    virtual const tSampleID* findRegionWave(const tWavetableID* id, int note);

    // Points oscillator `index` of a melody channel, or drum slot `index` of a drum channel, at the
    // wavetable of a flat wave number, under the instance and configuration locks; false, leaving
    // the target without a wave, when the number is not 0 and names no wavetable. A target that held
    // a wave is silenced first while the channel sounds. Stores nothing in the program.
    virtual bool setOscWavetable(int ch, int index, int number);
    // Copies the wave of a melody oscillator 0..1, or of a drum slot 0..64, under the instance lock;
    // {0, 0} for a channel of the other mode or an index outside. Nothing for null.
    virtual void getOscWavetableM(int ch, int osc, tWavetableID* out);
    virtual void getOscWavetableD(int ch, int slot, tWavetableID* out);

    // ---- LFO -----------------------------------------------------------------------------------------
    // The value -1..1 of the record's wave at its phase; normalises the record's phase and fraction
    // and moves the channel's random value for the random waves.
    virtual float lfoGetPosition(int ch, tLFO* lfo);
    // One sub-block of `count` samples of a melody channel's LFO: rate or tempo sync, delay, fade-in
    // and depth. Sets the channel's lfoOut and gives the output after depth at the start and the end
    // of the sub-block.
    virtual tLFOOutput lfoProcess(int ch, int count);
    // The same step for a channel at rest, which reads no output but the channel's lfoOut: the wave
    // is read at the end of the sub-block only (and at its start too for the random waves, whose
    // reading draws the next value when a cycle begins), so the LFO stays where lfoProcess would
    // have put it. On the plain waves of a channel that no sequencer plays, the step is owed and
    // the reading waits: lfoSettle makes them, and only the last reading of a stretch is ever seen.
    void lfoAdvance(int ch, int count);
    // True when lfoAdvance of `count` samples would only owe the channel its step: its usual LFO,
    // with the step kept from the last sub-block of that length. lfoOweSteps then owes `steps` of
    // them at once, as as many calls of lfoAdvance would.
    bool lfoOwesStep(int ch, int count) const;
    void lfoOweSteps(int ch, int count, int steps);
    // Makes the steps that lfoAdvance owes and sets the lfoOut of every channel whose reading
    // waits, as the steps one at a time would have: the renderer calls it at the end of every
    // stretch of samples, before an event or the block's notifications can look at the LFO.
    void lfoSettle();

    // ---- Factory banks, process-wide: loaded by the first instance, freed by the last --------------
    // Every sample bank with its data; false at the first bank that cannot be used (after its box).
    virtual bool loadSamples();
    // The data of the region's sample, read from its bank when they are not in memory, under the
    // instance lock and syncConfig; an error box comes after both are let go. Never on the audio
    // thread.
    virtual bool load1Sample(tSampleID* region);
    // load1Sample for every region of the wavetable; true.
    virtual bool load1WavetableSamples(tWavetableID* wavetable);
    // The data of every sample; with all the banks too.
    virtual void freeSamples(bool all);
    virtual bool loadWavetables();
    virtual void freeWavetables();
    // Every factory patch category; false at the first file that stops the load (after its box).
    virtual bool loadPatches();
    // Every patch category, factory and user.
    virtual void freePatches();
    // Loads patch p of the category at list position c into the program from channel ch on (the
    // last patch when p is beyond it), as one bulk update under the instance and configuration
    // locks. Loads nothing for a channel outside 0..15, a category outside the list or without
    // patches, or a negative p. Always 0.
    virtual int loadPatch(int ch, int c, int p);
    // Stores the channel being edited (all false) or every used channel (all true) as patch p of
    // the category at list position c, replacing it, or appending when p is negative or not below
    // the count. Writes no file. The first channel stored, or -1 when nothing was stored: a
    // category outside the list, or a full one to append to.
    virtual int savePatch(int c, int p, bool all);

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
    // A copy of the record: what the editor shows, and where it reads the skin name when it is
    // told the skin changed.
    virtual void getConfigValue(tConfig* out);
    // Counts the changes of the record (loadDefaultConfig, loadConfig, changeConfigValue), taking
    // no lock: a reader whose copy was made after it read a count needs no new copy while the
    // count stays.
    static uint32_t configChangeCount();
    // One change of the record: `edit` runs on the shared record itself under the instance lock
    // and syncConfig, then the record is saved after both are let go. A caller changes only the
    // fields it means to, so that what another instance or the engine changed since the caller's
    // last copy stays. A change of the drum master transpose setting ends the notes of the drum
    // channels that play transposed, in every instance. Must not be called while holding an
    // instance lock or syncConfig; the edit must not call into the engine.
    virtual void changeConfigValue(const std::function<void(tConfig&)>& edit);
    // Replaces the whole record (one change, as above) and saves it.
    virtual void setConfigValue(tConfig& record);
    // A name that is not empty becomes the skin (at most 31 bytes, "Default" for a name that
    // could lead out of the skins folder), is saved and is sent to the editor; a percent above 0
    // is sent to the editor as the interface scale, and is not stored.
    virtual void setSkin(const kavoStr& name, int percent);

    // ---- Data files (files/ondrixFiles.cpp) ---------------------------------------------------------------
    // Moves the open file aside to "<its path>.<local date and time>.bak"; true when it moved.
    virtual bool backupFile(kavoFile& file);
    // Imports a Standard MIDI File into the sequencer lanes of channel ch (0..15): every note into
    // lane 0..4, or, for a negative lane, the notes of MIDI channel c into lane c mod 5 with that
    // lane's base note set. The steps, base notes and sequence length of the live state change only
    // when the file is accepted: 0 read, 3 cannot be opened, 4 refused (smfImport.h); a channel or
    // lane out of range changes nothing and gives 1. Takes the instance lock.
    virtual int smfLoad(kavoStr& path, int ch, int lane);

    // ---- Controller assignments and host automation map (files/ondrixAutomation.cpp) ---------------------
    // The tables and the host map are shared by every instance of the process.
    // Empties every controller assignment, then installs the factory set when `factory` is true and
    // after it, with `corvell` also true, the set of the insert effects, the send effects and the
    // velocity amounts. The host automation map stays as it is.
    virtual void resetMIDIassign(bool factory, bool corvell);
    // Runs `edit` under the instance lock and then syncConfig, the lock order of every writer of
    // the tables and the host map, so that no MIDI message of any instance meets an entry or a
    // pair of map entries changed only in part. The edit may register entries and recount; it must
    // not save (saveAutomation afterwards, once the locks are let go) and must not show anything.
    virtual void changeMIDIassign(const std::function<void()>& edit);
    // Reads a controller map file over both maps: 0, or 3 (cannot be opened), 4 (another kind of
    // file), 5 (unknown version) or 6 (damaged); the maps change only with 0.
    virtual int importAutomationATM(const kavoStr& path);
    // Writes both maps to the file: 0, or 3 with the old file left as it was. Never on the audio
    // thread.
    virtual int exportAutomationATM(const kavoStr& path);
    // The same with "Ondrix.atm" of the user folder; 3 when there is no user folder.
    virtual int loadAutomation();
    virtual int saveAutomation();
    // Writes "Ondrix-MIDI.txt" of the user folder, every assignment by source code, and opens it
    // with the default application: 0, or 3 when the file cannot be written.
    virtual int reportMIDIassign();

    // ---- User banks and patch colours (files/ondrixUser.cpp) ---------------------------------------------
    // Appends every user bank of the user folder to the patch list, after the factory categories;
    // a damaged bank is moved to a backup, made empty and written again. True.
    virtual bool loadUser();
    // Makes the user category at list position c an empty bank of 128 "<empty>" patches; with -1
    // appends empty banks until there are four user categories, as far as the list has room and
    // numbers remain. False for a position that holds no user category.
    virtual bool initUser(int c);
    // Writes the user category at list position c, or every one with -1, to its file "NNN
    // Name.usr" through a temporary file; a bank that now has another name than the file it came
    // from replaces that file. False after an error box at the first file that could not be
    // written, which stays as it was.
    virtual bool saveUser(int c);
    // Applies "Ondrix.plc" of the user folder to the loaded categories; false when it is missing or
    // cannot be used, and the start-up then writes it anew (a file that was there goes aside first).
    virtual bool loadPatchColor();
    // Writes every category's patch colours to "Ondrix.plc"; false when it could not be written.
    virtual bool savePatchColor();

    // ---- Audio block ---------------------------------------------------------------------------------
    // Sets the four output meters to full scale and clears both clip flags, so that the meters
    // fall back from the top.
    virtual void resetMasterLevels();
    // One sub-block of the sequencer of a channel that is on: the steps whose time the end of the
    // sub-block reaches. Allocates nothing.
    virtual void doSeq(int chan, int count);
    // One sub-block of the arpeggiator of a melody channel; the melody renderer calls it after the
    // LFO: the gate of the sounding note and the steps whose time the end of the sub-block reaches.
    // Allocates nothing.
    virtual void doArp(int chan, int count);
    // One sub-block of a melody or drum channel, added into `bus` (a stereo pair) and into the
    // send pairs `chorus` and `reverb`, each null while its send is off or the channel plays on
    // the sub pair.
    virtual void doProcessMelody(int chan, float** bus, int count, float** chorus, float** reverb);
    virtual void doProcessDrum(int chan, float** bus, int count, float** chorus, float** reverb);
    // Whether idle channels and silent send effects rest (on unless a test switches it off to
    // compare with the full render). A channel that is on rests while it has no voice, no running
    // arpeggiator and no insert in use: its LFO and its smoothed values move on, and nothing is
    // added to the buses, where it would add only the anti-denormal noise. With an insert in use,
    // the insert runs (it keeps its own clocks), and only the channel's gain, pan and sends rest
    // while the insert's output lies below the silence floor. The send effects rest as
    // CSFX::allowRest says.
    void setIdleRest(bool on);
    bool idleRest() const { return restIdle; }
    // On (the default), a drum voice whose slot and channel stand takes the gain, pan, send levels
    // and release speed it was given in an earlier sub-block, as long as every value they come
    // from is the same to the bit; off, they are worked out every sub-block. For tests, which
    // compare the two; never while a block renders.
    void setDrumVoiceCache(bool on);
    // A channel of the renderers with nothing to sound and no insert in use (see setIdleRest). In
    // line: every renderer asks it first for every channel in every sub-block.
    bool chanAtRest(const tChanState& chan) const {
        if (!restIdle || chan.voiceCount > 0) return false;
        // A running arpeggiator follows the song position and may start a note in the sub-block; a
        // sequencer has had its tick before the renderer, so a note it starts is a voice here
        // already.
        if (chan.mode == chanModeMelody && !chan.seqOn && sharedFlag(chan.melody.arpActive)) return false;
        if (!stateLive.masterIFXOn) return true;
        for (const tIFX& slot : chan.ifx)
            if (slot.on && slot.effect) return false;
        return true;
    }

    // ---- Engine state, in this order ---------------------------------------------------------------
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
    // A bulk update after a change of the program applies only what the change moved (a GM reset
    // or a patch load leaves most values as they were): appliedValues points at the values the live
    // state was made from while such an update runs, null otherwise; appliedModes holds the modes
    // the channels had then. The copy is kept here so that the audio thread allocates nothing.
    const uint8_t* appliedValues{};
    int32_t appliedModes[numChannels]{};
    uint8_t appliedCopy[sizeof tProgram::values]{};
    tSeqClipboard seqClipboard{};
    tChanMIDI chanMIDI[numChannels]{};
    int32_t voiceSerial{}; // the serial of the next noteOn; wraps from the top to 1
    int32_t voiceOrderCount{};
    tVoiceOrderEntry voiceOrder[voiceOrderSize]{}; // sounding voices, oldest first
    tRandomSource randomSource; // the random LFO waves and the arpeggiator's random pattern
    // The instrument's side of its editor (editorLink.h); the shell's own editor pointer is the
    // part the host drives, and the same object when the editor registered itself there. Null
    // until the host opens the instance, and stays null while no editor factory is installed.
    tEditorLink* editor{};

    // Events of one block's list whose bank select or program change the block has pulled forward
    // to the control change before it; the list itself is never written. Events past this
    // many run in list order without being pulled forward.
    static constexpr int32_t maxMarkedEvents = 4096;

protected:
    // A channel with no voice whose signal after the inserts lies below the silence floor: its
    // gain, pan and sends would add nothing above the floor.
    bool chanOutputSilent(const tChanState& chan, const float* left, const float* right, int count) const;

    // Both forms run with denormal numbers flushed to zero (tDenormalGuard).
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void doProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
    // The block: outputs 0 and 1 are the main pair, 2 and 3 the sub pair; with `replacing` false
    // the block adds into them. Runs under the instance lock and takes the configuration lock.
    virtual void _doProcess(float** outputs, int32_t n, bool replacing);
    // The host's open request: makes the editor through the installed factory (none without one),
    // resets the controllers, selects program 0 and loads the initial preset into channel 1.
    void doOpen() override;
    // The host's close request: the controller assignments learnt since the last save are saved.
    void doClose() override;
    // Pedals released, every channel silenced; the editor stops following. Learnt controller
    // assignments are saved.
    void doSuspend() override;
    void doResume() override;
    // Silences, and gives the sends and every insert the new rate, so that they size their lines
    // here and not in the next audio block.
    void doSetSampleRate(float rate) override;
    // The engine's commands under the index "host"; the answer is always 0, so that the shell's
    // own answer stands.
    intptr_t doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt) override;
    // The host's texts of host parameter `slot`: the name, label and display of the parameter
    // its slot drives, at most kVstParamTextSize bytes. Run without the shell's lock.
    void doGetParameterName(int32_t slot, char* text) override;
    void doGetParameterLabel(int32_t slot, char* text) override;
    void doGetParameterDisplay(int32_t slot, char* text) override;
    // A host parameter drives the internal parameter its slot is assigned to; an unassigned slot
    // changes nothing in the engine and reads back the value the host last set.
    void doSetParameter(int32_t slot, float value) override;
    float doGetParameter(int32_t slot) override;
    // The end of an edit of the editor's pitch wheel centres the bend of the channel being edited.
    void doEndEdit(int32_t index) override;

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
    bool restIdle = true;
    tLFOOutput lfoStep(int ch, int count, bool start);
    // What a free-running LFO adds to its fraction in one sub-block, per channel, for the rate,
    // the length and the output rate it was worked out for: a channel at rest steps by it without
    // working out its speed again. A count of 0 matches no sub-block.
    struct tLFOStepCache {
        float lfoRate = 0.0f;
        int32_t count = 0;
        double sampleRate = 0.0;
        float increment = 0.0f;
    };
    tLFOStepCache lfoStepCache[numChannels];
    // A channel at rest's LFO steps still to be made (each by its lfoStepCache's increment) and
    // whether the reading of the last one is: its wave and its depth after the slew.
    struct tLFOReading {
        int32_t owed = 0;
        bool due = false;
        int32_t wave = 0;
        float depth = 0.0f;
    };
    tLFOReading lfoReading[numChannels];
    // The last reading of a plain wave at the end of a sub-block and the normalised record it was
    // read at: the next sub-block starts from that record unless something moved the phase in
    // between, and then reads the same value without working it out again.
    struct tLFOEndReading {
        int32_t wave = -1; // none: matches no record
        int32_t phase = 0;
        float fraction = 0.0f;
        float value = 0.0f;
    };
    tLFOEndReading lfoEndReading[numChannels];
    // The steps owed, made one after another as lfoAdvance would have made them.
    void lfoCatchUp(int ch);
    // lfoAdvance's step when the step of the last sub-block no longer holds (another length, rate
    // or output rate): out of line, so that the usual step saves no register.
    void lfoAdvanceNewStep(int ch, int count);
    // Whether the step of the last sub-block still holds for one of `count` samples.
    bool lfoStepKept(int ch, int count) const;
    // What the oscillator steps of a melody channel's voices were last worked out from: per
    // oscillator the sum of the LFO, the master tune and its detune, the bend, the key follow and
    // the tuning scale (its cents as the program holds them, and the factors they give, worked out
    // again only when they change). `epoch` moves on whenever any of it changes, so that a voice
    // whose steps were worked out at the current epoch, and whose own pitch has not moved since,
    // keeps them (a voice's start clears its epoch; 0 matches no channel).
    struct tMelodyPitchMemo {
        // The terms that come from settings alone: the bend, the master tune, each oscillator's
        // detune and key follow. Valid for the channels in knownPitchSettings.
        struct tSettings {
            int32_t bend = 0;
            float tune = 0.0f;
            float detune[2] = {};
            bool keyFollow[2] = {};
        } settings;
        uint64_t epoch = 1;
        double terms[2] = {};
        float lfoPitch = 0.0f; // the LFO's share of the terms
        int32_t bend = 0;
        int32_t keyFollow[2] = {};
        bool tuned = false; // the factors are those of `tuning`
        int32_t tuning[numPitchClasses] = {};
        float cents[2 * numPitchClasses] = {}; // per pitch class the factors up and down
    };
    tMelodyPitchMemo melodyPitchMemo[numChannels];
    // A melody channel's envelope rates, for the smoothed times, the sub-block length and the
    // output rate they were worked out for (a count of 0 matches no sub-block): the times stand
    // most of the time.
    struct tMelodyEnvRates {
        tEnvADSR amp{};
        tEnvADSR filter{};
        int32_t count = 0;
        double sampleRate = 0.0;
        double ampRates[numEnvRates] = {};
        double filterRates[numEnvRates] = {};
    };
    tMelodyEnvRates melodyEnvRates[numChannels];
    // What the filter controls of a melody channel's voices were last worked out from (the drive,
    // the LFO's term, the resonance at both ends, the slew, the slope and the output rate), with an
    // epoch that moves on whenever any of it changes: a voice that ended its last sub-block steady
    // at the current epoch, with its pitch, velocity and envelope level unchanged since, stays so.
    struct tMelodyFilterMemo {
        uint64_t epoch = 1;
        float terms[9] = {};
        int32_t slope = 0;
        double sampleRate = 0.0;
        // The velocity amount at the start and the end of the sub-block the terms were worked out
        // for, and whether the two are equal to the bit.
        float velAmount[2] = {};
        bool velAmountSteady = false;
    };
    tMelodyFilterMemo melodyFilterMemo[numChannels];
    // What a melody channel's output was last ramped by: the gain, the pan and the two send gains
    // at the start and the end of a sub-block, with the values they were worked out from (the
    // channel's smoothed and live volume, pan and sends, its MIDI volume, pan and expression with
    // their targets, which of those the configuration receives, and the slew). They stand most of
    // the time; a slew of 0 matches no sub-block.
    struct tChanOutputMemo {
        struct tInputs {
            float volumePan[2][2]; // smoothed, live
            float sends[2][2];     // smoothed, live; chorus, reverb
            float midi[3][2];      // volume, pan, expression; smoothed, target
            uint32_t received;     // one bit each for volume, expression and pan
            float step;
        } inputs{};
        float gain[2] = {};
        float pan[2] = {};
        float sends[2][2] = {}; // chorus, reverb; start, end
        bool steady = false;    // each of them ends where it starts
    };
    tChanOutputMemo chanOutputMemo[numChannels];
    // The melody renderer's steps (render/ondrixMelody.cpp): a sounding channel's sub-block (a
    // channel at rest takes doProcessMelody's short way); its envelope rates, pitch terms and
    // filter terms for a sub-block into `run` (`standing`: as the memos hold them, the channel
    // being in standingMelodyTerms for this length), and its output after its voices and inserts
    // into the bus and the send buses.
    void renderMelodyChan(int ch, float** bus, int count, float** chorus, float** reverb);
    void melodyEnvRatesOf(int ch, tMelodyChanRun& run, bool standing);
    void melodyPitchTerms(int ch, tMelodyChanRun& run, bool standing);
    void melodyFilterTerms(int ch, tMelodyChanRun& run, bool standing);
    void addMelodyOutput(int ch, const tMelodyChanRun& run, const float* left, const float* right,
                         const float* ramp, float** bus, float** chorus, float** reverb);
    // The drum channels (one bit each) whose current slots were found to be the live ones byte for
    // byte since the block began or its last event ran: within a block only its events write the
    // live state (the block holds the instance lock), so such a kit need not be compared again
    // until the next event.
    uint32_t settledKits = 0;
    // The melody channels (one bit each) at rest whose smoothed settings were found to be the live
    // ones to the bit since the block began or its last event ran, on the same grounds.
    uint32_t settledMelody = 0;
    // Set by the host's resume: the first sample rendered after it starts every smoothed value
    // (the engine state's and the MIDI mix's) at its live one, so that what a host sets before it
    // or with its first events (a program, a volume on the first frame) is where the first notes
    // begin, not the end of a ramp. Nothing sounded while the instance was suspended, so no jump
    // is heard.
    bool settlePending = false;
    void settleSmoothedValues();
    // The melody channels (one bit each) whose memo holds the pitch terms of their settings as they
    // stand since the block began or its last event ran, on the same grounds.
    uint32_t knownPitchSettings = 0;
    // The melody channels (one bit each) whose envelope rates and filter memo were worked out, for
    // the length of sub-block melodyEnvRates holds, while their smoothed settings stood at the live
    // ones: until the block's next event every sub-block of that length has the same terms but for
    // the LFO's, so it takes them from the memos instead of working them out and comparing again.
    uint32_t standingMelodyTerms = 0;
    // What a drum voice's sub-block needs from its slot, its velocity and its channel when none of
    // them moves: the ramps of its gain, pan and send levels and its release speed, with the values
    // they were worked out from, one entry per voice record. An entry is a pure function of those
    // values, so it serves whichever voice record's values match it to the bit, and starting,
    // stealing or moving voices needs no care. The channel's share of the values is counted as a
    // generation, which moves on whenever they change; generation 0 matches no channel.
    struct tDrumChanInputs {
        uint32_t bits[5]; // pan, MIDI pan, gain, chorus send, reverb send
        int32_t buses;    // which send buses are given
        int32_t count;
        double sampleRate;
    };
    struct tDrumChanCache {
        tDrumChanInputs inputs{};
        uint64_t generation = 0;
    };
    // Without initial values, so that the renderer's own working copy costs nothing to make.
    struct tDrumVoiceCache {
        uint64_t generation;
        uint32_t inputs[7]; // volume, amp velocity amount, pan, both sends, release, velocity
        float gain, gainStep, pan, panStep;
        float send[2], sendStep[2];
        double releaseRate;
    };
    bool drumCacheOn = true;
    tDrumChanCache drumChanCache[numChannels];
    tDrumVoiceCache drumVoiceCache[numChannels][maxChanVoices]{};
    // A sounding drum channel's sub-block (a kit at rest takes doProcessDrum's short way).
    void renderDrumChan(int ch, float** bus, int count, float** chorus, float** reverb, bool knownSettled);
    // The drum renderer's steps (render/ondrixDrum.cpp): the channel's set-up for a sub-block, the
    // ramps of a voice of a slot, one voice's sub-block with what its loop reads in `job` (false for
    // a voice that adds nothing; `releases` when its release steps are to be aimed at the curve), and
    // the pairs through the inserts into the bus.
    void setUpDrumChan(int ch, tDrumChanRun& run, bool knownSettled);
    static void drumVoiceRamps(const tDrumChanRun& run, int slot, float velCube, bool release,
                               tDrumVoiceCache& out);
    inline bool prepareDrumVoice(int ch, int vi, const tDrumChanRun& run, tDrumVoiceJob& job, bool& releases);
    void mixDrumPairs(int ch, const tDrumChanRun& run, float** bus);
    // The channel being edited, read without a lock for the classification.
    int editedChan() const;
    // A field of channel ch's live state read under the instance lock; `outside` when the channel
    // is outside 0..15 or the other indices are not `inside` their ranges.
    template <class T, class Read> T readChan(int ch, bool inside, T outside, Read read);
    // Re-sends stored values first..last of the program to the engine or to the editor's queue.
    // While appliedValues is set, the engine gets only the values that differ from it, and those
    // whose applying does more than store them; first..last lie in one channel block or the globals.
    void resendParams(int first, int last, bool toEngine);
    // Keeps the program's values (all, or one channel's for ch 0..15) and the channels' modes as
    // the values the live state was made from, for a bulk update after the program changed.
    void keepAppliedValues(int ch);
    // Lets the bulk updates use the values kept while it lives.
    class tAppliedValuesScope {
    public:
        explicit tAppliedValuesScope(Ondrix& o) : o(o) { o.appliedValues = o.appliedCopy; }
        ~tAppliedValuesScope() { o.appliedValues = nullptr; }
        tAppliedValuesScope(const tAppliedValuesScope&) = delete;
        tAppliedValuesScope& operator=(const tAppliedValuesScope&) = delete;

    private:
        Ondrix& o;
    };
    // Runs a block edit of the sequencer page on the channel being edited, under the instance lock.
    template <class Edit>
    auto editSeqBlock(int targetLane, int targetStep, int firstLane, int lastLane, int firstStep,
                      int lastStep, Edit edit);
    // A centred pitch bend executed on the channel as the wheels' messages are, so that the engine
    // and the editor's wheel follow, except that it completes no MIDI learn: a controller reset
    // (CC 121 at the host's transport start, a GM reset) must not teach an armed entry the bend.
    void centreBend(int ch);
    // One channel message under the instance lock and syncConfig.
    void executeMessage(const tMIDIMessage& message, bool learn);

    // ---- The audio path's forms of the MIDI and voice operations ----
    // Each does what its public namesake does, for a caller that holds the locks the namesake
    // takes: the block holds the instance lock and syncConfig from its first event to its last
    // sample, so nothing on its path enters either again. The public entries, which the editor and
    // the host's other threads call, take the locks and then run these. "both": the instance lock
    // and syncConfig; "instance": the instance lock.
    void executeMessageLocked(const tMIDIMessage& message, bool learn); // both
    void executeSysExLocked(const uint8_t* data, int32_t length);       // both
    int32_t noteOnLocked(int firstChan, int lastChan, int key, int velocity, bool fromArp, bool fromSeq,
                         int transpose, int velocityCurve);                      // both
    void noteOffLocked(int firstChan, int lastChan, int key, bool fromSeqOrArp); // both
    void polyDeleteLocked(int ch, int voice);                                    // both
    void updateVoicesLocked(bool rebuild);                                       // instance
    void updateProgressingLocked();                                              // instance
    void allSoundOffLocked(int ch, bool keepInserts);                            // instance
    void allNotesOffLocked(int ch, float meterValue);                            // instance
    // The interpreter's view of the instance, for one message under both locks.
    class tMIDIEnvOfInstance;
    // Reads the initial preset from the preferences and loads it into channel 1.
    void loadInitialPreset();
    // Frees the data of every sample of the process once no voice of any instance can read them.
    void freeSampleData();
    // Ends the notes of every drum channel that plays under a master transpose, in every instance:
    // the setting that applies the transpose to drums changed, and their note-offs would no longer
    // find the voices.
    void endTransposedDrumNotes();

    // ---- Voices ----
    // What every channel of one noteOn call starts from.
    struct tNoteStart {
        int key;
        int velocity; // at most 127; below 0: a pitch move
        float velGain;
        int32_t serial;
        bool fromArp;
        bool fromSeq;
        int transpose;
    };
    // The record a new voice takes and, when it was taken from a sounding voice, that voice's key
    // and drum slot.
    struct tVoiceAlloc {
        int record;
        bool stole;
        int16_t stolenKey;
        int16_t stolenSlot;
    };
    // True when the channel's sequencer takes the key instead of a voice.
    bool capturedBySeq(int ch, const tNoteStart& start);
    void drumNote(int ch, const tNoteStart& start);
    void melodyNote(int ch, const tNoteStart& start);
    void polyNote(int ch, int note, const tNoteStart& start);
    void monoNote(int ch, int note, const tNoteStart& start);
    // The newest held key (or the last released) as the note the voice glides from.
    void glideFromHeldKey(const tChanState& c, tPoly& v);
    // Both oscillators of a melody voice from the key regions of their waves for the note.
    void setupOscillators(int ch, tPoly& v, int note);
    // The steps per output sample the note's pitch needs, within the configured most.
    void setSubVoices(tChanState& c, tPoly& v);
    tVoiceAlloc allocVoice(int ch);
    // Onto the channel's held keys; a full stack drops its oldest key.
    void pushHeldKey(int ch, int key);

    // ---- Sequencer and arpeggiator ----
    // The voices, random source and step lamp that their steps use.
    class tPlayerVoices;
    // The song position, its speed and the host's transport, as the players read them.
    tPlayClock playClock() const;
    // Whether some player is running: timeProgressing, or a channel for which `chanRunning` holds.
    bool playersRunning(bool (*chanRunning)(const tChanState&)) const;
    // When no player runs and the host stands still, the song starts again from its beginning.
    void restartSongWhenIdle(bool running);
    // The key of a stolen melody voice is no longer held, and its lamp goes off.
    void releaseStolenKey(int ch, int key);
    // Counts the new voice, appends its entry and enforces the instrument's voice limit.
    void addToVoiceOrder(int ch, int32_t serial);
    void removeOrderEntry(int i);
    // The first voice of the note whose flags under mask are just keyHeld loses keyHeld; false when
    // there is none.
    bool releaseFirst(tChanState& c, int note, uint8_t mask);
    static const tWavetable* findWavetable(const tWavetableID* id);

    tProgram chunkOut{};     // what the host's last chunk request was handed
    tProgram chunkScratch{}; // where a chunk from the host is checked

    // The sub-block buses, filled by the renderers.
    struct tBlockBuses;

    // Renders `count` samples of the block into the outputs from sample `at` on.
    void renderSamples(float** outputs, int32_t at, int32_t count, bool replacing, bool mixDown,
                       double beatsPerSample);
    void renderSubBlock(float** outputs, int32_t at, int count, bool replacing, bool mixDown);
    // The channels (one bit each) that a whole sub-block of the stretch being rendered leaves as
    // they are but for the step their LFO is owed, given to them at once for the whole stretch
    // (restingStretchChannels says which): the sub-blocks pass them over.
    uint32_t restingStretch = 0;
    uint32_t restingStretchChannels() const;
    // Executes at once the bank selects and the program change that follow the control change of
    // event `index` at the rendering position `position`, and marks them.
    void pullProgramForward(const kavoEventList& events, int32_t index, int32_t position);
    // One event of the block's list: its message goes to the interpreter straight from the
    // event's bytes, under the locks the block holds.
    void executeBlockEvent(const kavoEvent& event);
    // Whether `event`, a GM reset, is followed by another reset that runs at the same position
    // with nothing between them, so that it can be left out; n is the block's length.
    static bool resetFollowsReset(const kavoEvent& event, const kavoEvent& next, int32_t position, int32_t n);
    void runDetectPasses(int count);
    void sendBlockNotifications();

    std::bitset<maxMarkedEvents> executedEvents;
};

static_assert(sizeof(Ondrix::voiceOrder) / sizeof(tVoiceOrderEntry) == 2048);
