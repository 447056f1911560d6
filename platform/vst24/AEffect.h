// The binary interface between a VST 2.4 host and a plug-in: the plug-in record the host holds,
// the request codes both sides send, and the records they hand each other. Every value and every
// field offset here is fixed by the published interface; hosts in the field are compiled against
// it, so nothing may move. The static assertions at the end hold the 64-bit layout in place.
#pragma once

#include <cstddef>
#include <cstdint>

struct AEffect;

// One signature serves both directions: the host's callback and the plug-in's dispatcher.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt);
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                           void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// Packs four characters into 32 bits, the first character most significant ("VstP", "ZMKT").
constexpr int32_t vstFourCC(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kEffectMagic = vstFourCC('V', 's', 't', 'P');
constexpr int32_t kVstVersion = 2400;

// The record a plug-in hands the host from its entry point. `resvd1` and `resvd2` belong to the
// host (real hosts keep their own pointer in `resvd1`); the plug-in keeps itself in `object`.
struct AEffect {
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // the accumulating form, kept for hosts that still call it
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// Bits of AEffect::flags.
enum VstAEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in requests through AEffect::dispatcher. The comment names the argument slots
// (index, value, ptr, opt) that carry something and what the answer means.
enum AEffectOpcodes : int32_t {
    effOpen = 0,           // -
    effClose = 1,          // - ; the plug-in deletes itself
    effSetProgram = 2,     // value: program number
    effGetProgram = 3,     // answer: current program
    effSetProgramName = 4, // ptr: text of at most kVstMaxProgNameLen bytes
    effGetProgramName = 5, // ptr: buffer of kVstMaxProgNameLen bytes
    effGetParamLabel = 6,  // index: parameter; ptr: text buffer
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10, // opt: sample rate
    effSetBlockSize = 11,  // value: largest block
    effMainsChanged = 12,  // value: 0 suspend, 1 resume
    effEditGetRect = 13,   // ptr: ERect** that receives the editor's rectangle
    effEditOpen = 14,      // ptr: the host's parent window
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,         // index: 1 program, 0 bank; ptr: void** that receives the data; answer: size
    effSetChunk = 24,         // index: 1 program, 0 bank; value: size; ptr: data
    effProcessEvents = 25,    // ptr: VstEvents*
    effCanBeAutomated = 26,   // index: parameter; answer 1 = yes
    effString2Parameter = 27, // index: parameter; ptr: text
    effGetProgramNameIndexed = 29, // index: program; value: category; ptr: buffer of kVstMaxProgNameLen
    effCopyProgram = 30,           // index: destination program
    effGetInputProperties = 33,    // index: pin; ptr: VstPinProperties*
    effGetOutputProperties = 34,   // index: pin; ptr: VstPinProperties*
    effGetPlugCategory = 35,       // answer: VstPlugCategory
    effGetEffectName = 45,         // ptr: buffer of kVstMaxEffectNameLen bytes
    effGetVendorString = 47,       // ptr: buffer of kVstMaxVendorStrLen bytes
    effGetProductString = 48,      // ptr: buffer of kVstMaxProductStrLen bytes
    effGetVendorVersion = 49,      // answer: version
    effVendorSpecific = 50,        // every slot is the vendor's
    effCanDo = 51,                 // ptr: text; answer 1 yes, -1 no, 0 unknown
    effKeysRequired = 57,          // answer 0 = needs keys (the answer of plug-ins that know no such request)
    effGetVstVersion = 58,         // answer: kVstVersion
    effEditKeyDown = 59,           // index: character; value: virtual key; opt: modifier bits
    effEditKeyUp = 60,
    effSetEditKnobMode = 61, // value: knob mode
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effBeginLoadBank = 75,    // ptr: VstPatchChunkInfo*; answer 1 loadable, -1 not
    effBeginLoadProgram = 76, // ptr: VstPatchChunkInfo*
};

// Plug-in -> host requests through the host callback.
enum AudioMasterOpcodes : int32_t {
    audioMasterAutomate = 0, // index: parameter; opt: value
    audioMasterVersion = 1,  // answer: host's interface version, 0 for none
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,  // index: pin; value: 1 output, 0 input; answer 0 = connected
    audioMasterWantMidi = 6,      // value: 1
    audioMasterGetTime = 7,       // value: VstTimeInfoFlags wanted; answer: VstTimeInfo* or 0
    audioMasterProcessEvents = 8, // ptr: VstEvents*
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15, // index: width; value: height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,  // ptr: buffer of kVstMaxVendorStrLen bytes
    audioMasterGetProductString = 33, // ptr: buffer of kVstMaxProductStrLen bytes
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37, // ptr: text
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43, // index: parameter
    audioMasterEndEdit = 44,   // index: parameter
};

// Lengths of the text buffers, terminating zero included, as published. Hosts in use give more
// than kVstMaxParamStrLen; vstText.h holds the sizes this layer actually writes.
enum VstStringConstants : int32_t {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
};

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

enum VstProcessLevels : int32_t {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

// ---- Events -------------------------------------------------------------------------------------

enum VstEventTypes : int32_t {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of every event; `byteSize` counts the bytes after the first two fields.
struct VstEvent {
    int32_t type;
    int32_t byteSize;
    int32_t deltaFrames; // sample offset in the coming block
    int32_t flags;
    char data[16];
};

enum VstMidiEventFlags : int32_t {
    kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiEvent {
    int32_t type; // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    char midiData[4]; // status and up to two data bytes, the fourth is 0
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent {
    int32_t type; // kVstSysExType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes; // bytes at sysexDump, 0xF0 and 0xF7 included
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// The list the host hands over; it holds numEvents pointers, however long the declared array.
struct VstEvents {
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

// ---- Time information ---------------------------------------------------------------------------

enum VstTimeInfoFlags : int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos; // song position in quarter notes
    double tempo;  // quarter notes per minute
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags; // VstTimeInfoFlags: which fields hold something
};

// ---- Pins, editor, patches ----------------------------------------------------------------------

enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties {
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// The editor's rectangle in pixels of its window.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// A key the host passes to the editor: a character, or a virtual key of VstVirtualKey.
struct VstKeyCode {
    int32_t character;
    uint8_t virt;
    uint8_t modifier; // VstModifierKey bits
};

enum VstVirtualKey : uint8_t {
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
    VKEY_HELP,
    VKEY_NUMPAD0,
    VKEY_NUMPAD1,
    VKEY_NUMPAD2,
    VKEY_NUMPAD3,
    VKEY_NUMPAD4,
    VKEY_NUMPAD5,
    VKEY_NUMPAD6,
    VKEY_NUMPAD7,
    VKEY_NUMPAD8,
    VKEY_NUMPAD9,
    VKEY_MULTIPLY,
    VKEY_ADD,
    VKEY_SEPARATOR,
    VKEY_SUBTRACT,
    VKEY_DECIMAL,
    VKEY_DIVIDE,
    VKEY_F1,
    VKEY_F2,
    VKEY_F3,
    VKEY_F4,
    VKEY_F5,
    VKEY_F6,
    VKEY_F7,
    VKEY_F8,
    VKEY_F9,
    VKEY_F10,
    VKEY_F11,
    VKEY_F12,
    VKEY_NUMLOCK,
    VKEY_SCROLL,
    VKEY_SHIFT,
    VKEY_CONTROL,
    VKEY_ALT,
    VKEY_EQUALS,
};

enum VstModifierKey : uint8_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

// What the host tells a plug-in about a bank or program file it is about to load.
struct VstPatchChunkInfo {
    int32_t version;
    int32_t pluginUniqueID;
    int32_t pluginVersion;
    int32_t numElements;
    char future[48];
};

// ---- Layout -------------------------------------------------------------------------------------
// The interface is defined for the machine's natural alignment; these are its 64-bit offsets.
#if INTPTR_MAX == INT64_MAX
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 0x40, "hosts write their own pointer at this offset");
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(sizeof(VstMidiSysexEvent) == 48);
#endif
static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstKeyCode) == 8);
static_assert(sizeof(VstPatchChunkInfo) == 64);
