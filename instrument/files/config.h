#pragma once

// tConfig: the user options every instance of the process shares (velocity curve, receive
// switches, patch-loading habits, user tuning scales, skin, interface scale, sub-voices). One
// record, `config`, guarded by syncConfig; the file "Ondrix.con" of the user folder holds it.
//
// The record is packed to the 456 bytes of the file's payload, and every offset is pinned
// below, because other code reads some byte runs as groups (bytes 20..27 as one 64-bit value,
// 416..417 as one 16-bit value). The file itself is still read and written field by field
// (configToBytes, configFromBytes), never as the struct in memory. Switch bytes count by bit 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class kavoStr;

struct __attribute__((packed)) tConfig {
    int32_t velocityCurve = 3;       // 0..6, for note-ons that name no curve
    uint8_t drumMasterTranspose = 0; // drum notes follow the master transpose
    uint8_t drumMasterTune = 0;      // drum voices follow the master tune
    uint8_t keepTempo = 0;           // a patch load leaves tempo and tempo following alone
    uint8_t keepBendRange = 0;       // a melody patch load keeps the channel's bend range
    uint8_t mixDown = 0;             // sub pair added to the main pair, outputs 3 and 4 silent
    uint8_t ramsSwitch = 1;          // shown by the setup page only
    uint8_t autoLoadPatch = 1;       // the browser loads a patch as soon as it is selected
    uint8_t computerKeyboard = 0;    // the editor takes computer-keyboard notes and shortcuts
    int32_t paramHover = 1;          // 0/1: the read-out follows the control under the mouse
    int32_t showAssignMap = 0;       // 0/1: controls show their assignments
    uint8_t rxProgramChange = 1;
    uint8_t rxSpare = 1; // shown and toggled by the setup page only
    uint8_t rxExpression = 1;
    uint8_t rxSostenuto = 1;
    uint8_t rxSustain = 1;
    uint8_t rxNRPN = 1;
    uint8_t rxRPN = 1;
    uint8_t rxOmni = 1;
    int32_t tuningScale = 0;            // 0..15, for a program record that holds no tuning
    int32_t userScaleCents[8][12] = {}; // user scales 8..15, pitch classes C..B, -99..99 cents
    uint8_t seqPartFollow = 1;          // the sequencer page shows the part that plays
    uint8_t rxVolume = 1;
    uint8_t rxPan = 1;
    char skinName[32] = "Default"; // zero-terminated
    uint32_t uiScale = 100;        // percent 100..300, or 1 for the system's scale
    uint8_t subVoices = 8;         // 1, 2, 4, 8 or 16 steps per output sample
};

inline constexpr std::size_t configSize = 456;

static_assert(sizeof(tConfig) == configSize && alignof(tConfig) == 1);
static_assert(offsetof(tConfig, velocityCurve) == 0);
static_assert(offsetof(tConfig, drumMasterTranspose) == 4);
static_assert(offsetof(tConfig, drumMasterTune) == 5);
static_assert(offsetof(tConfig, keepTempo) == 6);
static_assert(offsetof(tConfig, keepBendRange) == 7);
static_assert(offsetof(tConfig, mixDown) == 8);
static_assert(offsetof(tConfig, ramsSwitch) == 9);
static_assert(offsetof(tConfig, autoLoadPatch) == 10);
static_assert(offsetof(tConfig, computerKeyboard) == 11);
static_assert(offsetof(tConfig, paramHover) == 12);
static_assert(offsetof(tConfig, showAssignMap) == 16);
static_assert(offsetof(tConfig, rxProgramChange) == 20);
static_assert(offsetof(tConfig, rxSpare) == 21);
static_assert(offsetof(tConfig, rxExpression) == 22);
static_assert(offsetof(tConfig, rxSostenuto) == 23);
static_assert(offsetof(tConfig, rxSustain) == 24);
static_assert(offsetof(tConfig, rxNRPN) == 25);
static_assert(offsetof(tConfig, rxRPN) == 26);
static_assert(offsetof(tConfig, rxOmni) == 27);
static_assert(offsetof(tConfig, tuningScale) == 28);
static_assert(offsetof(tConfig, userScaleCents) == 32);
static_assert(offsetof(tConfig, seqPartFollow) == 416);
static_assert(offsetof(tConfig, rxVolume) == 417);
static_assert(offsetof(tConfig, rxPan) == 418);
static_assert(offsetof(tConfig, skinName) == 419);
static_assert(offsetof(tConfig, uiScale) == 451);
static_assert(offsetof(tConfig, subVoices) == 455);

// The process's configuration; read and written only under syncConfig.
extern tConfig config;

// File "Ondrix.con": the settings header of the kind Configuration, the u32 payload size, then
// the payload. The writer writes the current version and a payload of configSize bytes.
inline constexpr const char* configFileName = "Ondrix.con";
inline constexpr uint32_t configVersion = 0x01040404;
// Versions whose payload leaves out offset 7: their first 7 bytes are offsets 0..6, the rest
// starts at offset 8.
inline constexpr uint32_t configVersionsOld[] = {1000, 0x01010000, 0x01010200};
// Versions whose payload is the record from offset 0.
inline constexpr uint32_t configVersionsNew[] = {0x01020502, 0x01030901, configVersion};
inline constexpr std::size_t configFileSize = 48 + configSize;

// The record as the file's payload bytes, every multi-byte field reversed when swap is set.
void configToBytes(const tConfig& record, std::span<uint8_t, configSize> bytes, bool swap);
// The inverse: the record from payload bytes, reversed when swap is set.
void configFromBytes(std::span<const uint8_t, configSize> bytes, tConfig& record, bool swap);

// Brings every field of a record read from a file into its range: velocity curve 0..6,
// keepBendRange and ramsSwitch on, paramHover and showAssignMap 0..1, tuning scale 0..15, cents
// -99..99, interface scale 1 or 100..300 (else 1), sub-voices 1, 2, 4, 8 or 16 (else 8), and a
// skin name that ends in a zero byte and names a folder of the skins root (else "Default").
void forceConfig(tConfig& record);

// True when name may stand for a skin folder: no "/", "\" or "..", which would lead out of it.
bool isSafeSkinName(const char* name);

// Reads the file at path over record, which holds the values that fields the file does not
// reach keep. 0, or 3 (cannot be opened), 4 (identification) or 5 (version); record changes
// only with 0, and is then forced.
int readConfigFile(const kavoStr& path, tConfig& record);

// Writes record to path through a temporary file that replaces the old one only when every byte
// reached the disk. 0, or 3 after logging "file not created : <path> [<error>]"; the old file
// is then untouched.
int writeConfigFile(const kavoStr& path, const tConfig& record);

// Test seam: when set, called by every configuration save after the record was copied and all
// locks were released, just before the file is written.
extern std::function<void()> configWriteSeam;
