#pragma once

// The instrument's whole stored state, which is also the host chunk: one packed record, byte for
// byte what a host keeps in its project. Multi-byte fields are in the writer's byte order, which
// the first byte names ("L" little-endian); a reader of the other order reverses them.
//
// Every field sits at a fixed, mostly unaligned offset. The scalar fields are safe to read and
// write as members of the packed record; the 28,641 parameter values are kept as bytes and reached
// only through paramValue and setParamValue, so that no float pointer into the record exists.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct tConfig;

// The own tempo's limits in beats per minute: at 0 or below the own clock would stop or run back.
inline constexpr float tempoMin = 1.0f;
inline constexpr float tempoMax = 999.0f;

struct __attribute__((packed)) tProgram {
    static constexpr int numParams = 28641;
    static constexpr int numChans = 16;
    static constexpr int nameSize = 24; // 23 characters and the terminating zero
    static constexpr std::size_t paramOffset = 29;
    static constexpr std::size_t size = 115236;
    // A record of the first version ends before the tuning fields.
    static constexpr std::size_t sizeWithoutTuning = 115184;

    // What the program holds of each channel besides its values: its name and the patch loaded.
    struct __attribute__((packed)) tChan {
        char name[nameSize];
        uint16_t category; // category number 0..999 of the patch
        int16_t patch;     // patch index within the category, -1 none
        uint8_t reserved[4];
    };

    float paramValue(int index) const {
        float value;
        std::memcpy(&value, values + 4 * static_cast<std::size_t>(index), sizeof value);
        return value;
    }
    void setParamValue(int index, float value) {
        std::memcpy(values + 4 * static_cast<std::size_t>(index), &value, sizeof value);
    }

    uint8_t endian; // byte-order mark
    uint32_t version;
    char name[nameSize];
    uint8_t values[4 * numParams]; // f32 per parameter index
    tChan chan[numChans];
    float tempo;                    // beats per minute, tempoMin..tempoMax
    uint8_t tempoSync;              // bit 0: the tempo follows the host
    uint32_t page;                  // page the editor shows, 0..4
    uint32_t curChan;               // channel being edited, 0..15
    uint32_t curDrumSlot[numChans]; // drum slot being edited per channel, 0..64
    uint16_t spare;                 // written as 1, read by nothing
    uint32_t tuningIndex;           // tuning scale 0..15
    int32_t tuningCents[12];        // offsets of the scale for pitch classes C..B
};

static_assert(sizeof(tProgram) == tProgram::size && alignof(tProgram) == 1);
static_assert(sizeof(tProgram::tChan) == 32);
static_assert(offsetof(tProgram, endian) == 0);
static_assert(offsetof(tProgram, version) == 1);
static_assert(offsetof(tProgram, name) == 5);
static_assert(offsetof(tProgram, values) == tProgram::paramOffset);
static_assert(tProgram::paramOffset + 4 * (tProgram::numParams - 1) == 114589);
static_assert(offsetof(tProgram, chan) == 114593);
static_assert(offsetof(tProgram, chan) + offsetof(tProgram::tChan, category) == 114593 + 24);
static_assert(offsetof(tProgram, chan) + offsetof(tProgram::tChan, patch) == 114593 + 26);
static_assert(offsetof(tProgram, chan) + offsetof(tProgram::tChan, reserved) == 114593 + 28);
static_assert(offsetof(tProgram, tempo) == 115105);
static_assert(offsetof(tProgram, tempoSync) == 115109);
static_assert(offsetof(tProgram, page) == 115110);
static_assert(offsetof(tProgram, curChan) == 115114);
static_assert(offsetof(tProgram, curDrumSlot) == 115118);
static_assert(offsetof(tProgram, spare) == 115182);
static_assert(offsetof(tProgram, tuningIndex) == tProgram::sizeWithoutTuning);
static_assert(offsetof(tProgram, tuningCents) == 115188);

// The byte-order mark this machine writes. Every machine the instrument runs on is little-endian;
// a record of the other order only ever arrives from outside.
inline constexpr uint8_t programEndianOwn = 'L';
static_assert(std::endian::native == std::endian::little);
inline constexpr uint32_t programVersion = 2;

// The default program: one record for the process, built by the first instance; every instance
// starts from a copy, and the reset operations copy from it.
extern tProgram defaultProgram;

// Fills program with the defaults of a new instance: channel 1 a melody channel that is on,
// channel 10 a drum channel, every other channel a melody channel that is off.
void buildDefaultProgram(tProgram& program);

// Writes the defaults of channel ch (0..15) into program: empty name, no patch, the channel,
// sequencer and lane values, then the melody or drum values after the channel's stored mode,
// which it keeps. "Chan.On/off" becomes off.
void buildDefaultChanProgram(tProgram& program, int ch);

// Reverses every multi-byte field of a record written in the other byte order, marks it as this
// machine's own and reduces the tempo-follows-host byte to its switch bit. The record's own mark
// is not looked at.
void swapProgramBytes(tProgram& program);

// Gives a record without tuning fields the scale that the configuration names for such records:
// its number 0..15 and the offsets of that preset or user scale.
void fillProgramTuning(tProgram& program, const tConfig& configuration);

// Brings every field of a record from outside into its range: values that are not finite take
// the defaults' value and the rest are clamped to 0..1; names end in a zero; tempo 1..999 (120
// when not finite); tempo switch bit 0; page 0..4; edited channel 0..15; edited drum slots 0..64;
// tuning scale 0..15 and offsets -99..99; a category number above 999 means no patch.
void sanitiseProgram(tProgram& program, const tProgram& defaults);

// Reads a host chunk into record. Refused (false, record then undefined) when data is null, size
// is below a record without tuning, or the version is not 1 or 2 in the byte order the mark
// names. A chunk shorter than the whole record takes its tuning from the configuration; bytes
// past the record are ignored. An accepted record is in this machine's byte order and sanitised.
bool readProgramChunk(tProgram& record, const void* data, long long size, const tConfig& configuration,
                      const tProgram& defaults);
