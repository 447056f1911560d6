#pragma once

// The header every binary data file of the instrument begins with, and the result codes of the
// file operations.
//
// Identification text (39 bytes): "QUELLAN -Ondrix    -", the kind padded with blanks to 17
// characters, the byte 0x1A and a zero byte.
//
// Bank form (patch, user, colour, wavetable and sample files), 44 bytes: the identification
// text, compared over all 39 bytes; one byte naming the writer's byte order; the u32 version in
// the writer's byte order. Any mark other than this machine's means every multi-byte number
// after it is reversed.
//
// Settings form (configuration and controller map), 44 bytes: a 40-byte identification field
// (the text and one byte that readers ignore and writers set to 0); the u32 version. There is
// no mark: a version that reads as the byte-reversed form of an accepted one means the whole
// file is reversed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

class kavoFileBase;
class tDataFileReader;

// Result codes of the file operations; 0 is success. Only 0, 1, 3, 4 and 5 are produced.
enum tFileResult : int {
    fileOK = 0,
    fileUnknownError = 1,
    fileNoMemory = 2,
    fileNotAccessible = 3, // cannot be opened for reading or created for writing
    fileWrongFormat = 4,   // the identification differs
    fileWrongVersion = 5,  // the version is not accepted
    fileInvalidData = 6,
    fileUnsupported = 7,
};

// The text of each result code at index code - 1.
extern const char* const errorString[7];

enum tDataKind : int {
    dataPatches,
    dataUser,
    dataPatchColor,
    dataWavetables,
    dataSamples,
    dataConfiguration,
    dataAutomation,
};
inline constexpr int numDataKinds = 7;

inline constexpr std::size_t dataIdentSize = 39;
inline constexpr std::size_t dataIdentFieldSize = 40; // settings form
inline constexpr std::size_t dataHeaderSize = 44;     // both forms

// The 39 identification bytes of a kind (the last of them is the zero byte).
const char* dataFileIdent(tDataKind kind);

// The byte-order mark this machine writes into bank files.
inline constexpr char machineEndianMark = std::endian::native == std::endian::little ? 'L' : 'B';

// Reads a bank header from the start of the file: 4 when the identification differs, 5 when the
// version (reversed when the mark differs from this machine's) is not one of accepted, else 0.
// The reader is left swapping when the mark differs; version gets what was read in every case
// past the identification.
int readBankHeader(tDataFileReader& in, tDataKind kind, std::span<const uint32_t> accepted,
                   uint32_t* version);

// Reads a settings header: 4 when the first 39 bytes differ, 5 when the version is neither one
// of accepted nor the byte-reversed form of one, else 0. The reader is left swapping for a
// reversed version; version gets the version in this machine's order.
int readSettingsHeader(tDataFileReader& in, tDataKind kind, std::span<const uint32_t> accepted,
                       uint32_t* version);

// Write the header in this machine's byte order; true when the file took every byte.
bool writeBankHeader(kavoFileBase& out, tDataKind kind, uint32_t version);
bool writeSettingsHeader(kavoFileBase& out, tDataKind kind, uint32_t version);
