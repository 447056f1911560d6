#pragma once

// The MIDI interpreter: what one channel message or system-exclusive message does to the
// instrument. It picks the channels a message addresses (priority mode, the linked layer, poly
// mode), keeps each channel's controller state, plays notes, turns RPN and NRPN data entry into
// parameter changes, loads patches on program change, completes MIDI learn and drives the
// controller assignments. What it does to the rest of the instrument goes through tMIDIEnv.

#include "instrument/midi/chanMIDI.h"

#include <cstddef>
#include <cstdint>

struct tEngineState;
struct tConfig;

// What the interpreter needs of the instrument. The caller holds the instance lock and syncConfig
// for the whole message, so everything here is read and written as one step.
class tMIDIEnv {
public:
    virtual tChanMIDI* midiState() = 0; // the controller state of the 16 channels
    virtual tEngineState& liveState() = 0;
    virtual const tConfig& configuration() = 0;
    virtual int editedChan() = 0;
    virtual void linkedChans(int ch, int* first, int* last) = 0;
    virtual void noteOn(int first, int last, int key, int velocity) = 0;
    virtual void noteOff(int first, int last, int key) = 0;
    virtual void allSoundOff(int ch) = 0;
    virtual void allNotesOff(int ch) = 0;
    // The controller state of the channel reset, keeping bank, rhythm flag, modulation and poly mode.
    virtual void resetControls(int ch) = 0;
    virtual void setParam(int index, float value) = 0;
    virtual void setParamAutomated(int index, float value) = 0;
    // List position of a patch category number, -1 when that category is not loaded.
    virtual int patchCategory(int number) = 0;
    virtual int patchCount(int category) = 0;
    virtual void loadPatch(int ch, int category, int patch) = 0;
    virtual void GMReset() = 0;
    virtual void notify(int event, float value) = 0;
    virtual void notify(int event) = 0; // an event without a value
protected:
    ~tMIDIEnv() = default;
};

// A channel message as the interpreter takes it: channel 0..15, type the status's high nibble,
// data 0..127.
struct tMIDIMessage {
    int chan;
    int type;
    int data1;
    int data2;
};

// The three bytes of a MIDI event, status first, as the block's event list holds them. The data
// bytes are cut to 7 bits: a stray high bit must not become a negative velocity or a controller
// number outside the tables.
tMIDIMessage midiMessageFromBytes(const uint8_t* bytes);
// The same for bytes handed over as `char` (the vendor command's), signed here: read unsigned.
tMIDIMessage midiMessageFromBytes(const char* bytes);
// The same for a message given as numbers (the editor's wheels): channel limited to 0..15, data to
// 0..127.
tMIDIMessage midiMessageLimited(int chan, int type, int data1, int data2);

// Executes a channel message (types 0x80..0xE0; any other type is ignored). Without `learn` the
// message completes no MIDI learn: the instrument's own messages (the bend centred by a
// controller reset) must not be taken for the controller the user is about to move.
void executeMIDIMessage(tMIDIEnv& env, const tMIDIMessage& message, bool learn = true);

// Executes a system-exclusive message of `size` bytes starting with 0xF0: GM System On, GM master
// volume, GS reset, the GS rhythm-part setting and the GS effect settings. Anything else, a null
// pointer, or a message shorter than its layout is ignored; nothing past `size` is read.
void executeMIDISysEx(tMIDIEnv& env, const uint8_t* data, std::size_t size);

// True for the system-exclusive messages that reset the instrument to General MIDI: GM System On
// and the GS reset.
bool isGMResetSysEx(const uint8_t* data, std::size_t size);
