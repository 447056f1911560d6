/*
 * Writes and checks the headers of the data files and holds the texts of the result codes. Each
 * reader compares the kind's identification, reads the version and sets the reader's swapping. The
 * bank form takes the swapping from its order mark; the settings form takes it from whether the
 * version is accepted as read or only reversed. The writers use this machine's order.
 */
#include "instrument/files/dataFileHeader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/files/kavoFileBase.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileReader.h"

const char* const errorString[7] = {
    "unknown error.",
    "memory can't be allocated.",
    "file can't be accessed.",
    "file format doesn't matched.",
    "file version doesn't matched.",
    "file has invalid data.",
    "file has unsupported features.",
};

namespace {

// Each literal holds 38 characters, the last being 0x1A; its terminator is the 39th byte.
constexpr const char* identTexts[numDataKinds] = {
    "QUELLAN -Ondrix    -Patches          \x1A", "QUELLAN -Ondrix    -User             \x1A",
    "QUELLAN -Ondrix    -Patch Color      \x1A", "QUELLAN -Ondrix    -Wavetables       \x1A",
    "QUELLAN -Ondrix    -Samples          \x1A", "QUELLAN -Ondrix    -Configuration    \x1A",
    "QUELLAN -Ondrix    -Automation       \x1A",
};

// Checked at compile time: each text is 38 characters long, so with its terminator it fills the 39
// bytes that are written and compared.
constexpr bool allIdentsFit() {
    for (const char* text : identTexts) {
        if (std::char_traits<char>::length(text) != dataIdentSize - 1) return false;
    }
    return true;
}
static_assert(allIdentsFit());

bool isAccepted(std::span<const uint32_t> accepted, uint32_t version) {
    return std::find(accepted.begin(), accepted.end(), version) != accepted.end();
}

// Reads fieldSize bytes (39 for the bank form, 40 for the settings form; never more than 40) but
// compares only the first 39, so the settings field's last byte never matters.
bool identMatches(tDataFileReader& in, tDataKind kind, std::size_t fieldSize) {
    char field[dataIdentFieldSize];
    return in.read(field, fieldSize) && std::memcmp(field, dataFileIdent(kind), dataIdentSize) == 0;
}

bool writeVersion(kavoFileBase& out, uint32_t version) {
    return out.write(&version, sizeof version, 1) == sizeof version;
}

} // namespace

const char* dataFileIdent(tDataKind kind) {
    return identTexts[kind];
}

int readBankHeader(tDataFileReader& in, tDataKind kind, std::span<const uint32_t> accepted,
                   uint32_t* version) {
    if (!identMatches(in, kind, dataIdentSize)) return fileWrongFormat;
    char mark = 0;
    if (!in.read(&mark, 1)) return fileWrongVersion;
    // Any byte other than this machine's mark turns swapping on, not only the other letter.
    in.setSwap(mark != machineEndianMark);
    uint32_t number = 0;
    if (!in.value(number)) return fileWrongVersion;
    if (version) *version = number;
    return isAccepted(accepted, number) ? fileOK : fileWrongVersion;
}

int readSettingsHeader(tDataFileReader& in, tDataKind kind, std::span<const uint32_t> accepted,
                       uint32_t* version) {
    if (!identMatches(in, kind, dataIdentFieldSize)) return fileWrongFormat;
    // Cleared first, so the version is read as it lies before any reversal is tried.
    in.setSwap(false);
    uint32_t number = 0;
    if (!in.value(number)) return fileWrongVersion;
    // The version as read wins. Only when it is refused and its reversal is accepted is the file
    // taken as reversed: for example, 0x01040404 written in the other order reads as 0x04040401
    // and turns swapping on.
    if (!isAccepted(accepted, number) && isAccepted(accepted, byteSwap32(number))) {
        number = byteSwap32(number);
        in.setSwap(true);
    }
    if (version) *version = number;
    return isAccepted(accepted, number) ? fileOK : fileWrongVersion;
}

bool writeBankHeader(kavoFileBase& out, tDataKind kind, uint32_t version) {
    const char mark = machineEndianMark;
    return out.write(dataFileIdent(kind), 1, dataIdentSize) == dataIdentSize && out.write(&mark, 1, 1) == 1 &&
           writeVersion(out, version);
}

bool writeSettingsHeader(kavoFileBase& out, tDataKind kind, uint32_t version) {
    // Zero-filled, so the 40th byte, which readers ignore, is written as 0.
    char field[dataIdentFieldSize] = {};
    std::memcpy(field, dataFileIdent(kind), dataIdentSize);
    return out.write(field, 1, sizeof field) == sizeof field && writeVersion(out, version);
}
