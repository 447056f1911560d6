/*
 * Checks the shared header code of the instrument's data files against byte strings built by hand.
 * It covers the 39-byte identification for each data kind, the texts for result codes 1 to 7, how
 * bank and settings headers are read or refused in either byte order, and the exact bytes the
 * writers produce. u32Bytes, floatBytes, identOf and bankFile assemble the fixture files, spill
 * writes them into a temporary folder, and tDataFileReader reads them back. readBank collects the
 * header result, the swap state and a small payload in one pass.
 */
#include "instrument/files/dataFileHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/files/kavoFile.h"
#include "instrument/files/dataFileReader.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/tempFolder.h"

namespace {

// Numbers as a file of either byte order holds them, built by hand so that the reader's own
// reversal is not used to make its fixtures.
std::string u32Bytes(uint32_t value, bool bigEndian) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Big-endian puts the top byte first, so 0x01020300 becomes 01 02 03 00; little-endian
        // gives 00 03 02 01.
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        bytes[i] = static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

std::string floatBytes(float value, bool bigEndian) {
    uint32_t bits;
    // Copies the float's bit pattern into an integer without any numeric conversion, so the file
    // holds its exact bits in the chosen order.
    std::memcpy(&bits, &value, 4);
    return u32Bytes(bits, bigEndian);
}

std::string identOf(const std::string& kind) {
    std::string text = "QUELLAN -Ondrix    -" + kind;
    // Pads with spaces to 37 bytes; with the 0x1A and NUL added after them the identification is
    // 39 bytes, the length compared in the tests and the place where a bank's mark byte begins.
    text.resize(37, ' ');
    text += '\x1A';
    text += '\0';
    return text;
}

// A bank file: its header and a small payload, a count of 2 and two floats.
std::string bankFile(const std::string& ident, char mark, uint32_t version, bool bigEndian) {
    // Layout: 39 identification bytes, one mark byte ('L' or 'B' here), the version, the count 2
    // and two floats, 56 bytes in all, with every number in the given order.
    return ident + mark + u32Bytes(version, bigEndian) + u32Bytes(2, bigEndian) +
           floatBytes(0.25f, bigEndian) + floatBytes(-3.5f, bigEndian);
}

constexpr uint32_t bankVersions[] = {0x01000000, 0x01020300};

// result stays -1 until it is set; a failed open copies the reader's own result, which is 3 for a
// missing file.
struct BankRead {
    int result = -1;
    uint32_t version = 0;
    bool swapped = false;
    uint32_t count = 0;
    float values[2] = {};
};

BankRead readBank(const std::string& path, tDataKind kind) {
    BankRead out;
    tDataFileReader in(path.c_str());
    if (in.getResult()) {
        out.result = in.getResult();
        return out;
    }
    // The header read decides swapping, so isSwapping is sampled after it: the 'B' file reads with
    // swapping on.
    out.result = readBankHeader(in, kind, bankVersions, &out.version);
    out.swapped = in.isSwapping();
    // The payload is read only after an accepted header, with at most 2 items of 4 bytes; the
    // floats are read only when that count is accepted.
    if (out.result == 0 && in.count(out.count, 2, 4)) in.values(out.values, out.count);
    return out;
}

TEST(DataFileHeader, IdentificationTextsAndResultTexts) {
    const std::pair<tDataKind, const char*> kinds[] = {
        {dataPatches, "Patches"},       {dataUser, "User"},       {dataPatchColor, "Patch Color"},
        {dataWavetables, "Wavetables"}, {dataSamples, "Samples"}, {dataConfiguration, "Configuration"},
        {dataAutomation, "Automation"},
    };
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(std::string(dataFileIdent(kind), 39), identOf(name)) << name;

    const char* const texts[] = {"unknown error.",
                                 "memory can't be allocated.",
                                 "file can't be accessed.",
                                 "file format doesn't matched.",
                                 "file version doesn't matched.",
                                 "file has invalid data.",
                                 "file has unsupported features."};
    // errorString is indexed from zero while codes start at 1: code 3 maps to the access text, 4
    // to the format text and 5 to the version text.
    for (int code = 1; code <= 7; ++code)
        EXPECT_STREQ(errorString[code - 1], texts[code - 1]) << code;
}

TEST(DataFileHeader, BankFileOfTheOtherByteOrderReadsEqualToTheNativeOne) {
    tTempFolder temp;
    // The same content twice: once little-endian with mark 'L', once big-endian with mark 'B'.
    spill(temp.file("native.usr"), bankFile(identOf("User"), 'L', 0x01020300, false));
    spill(temp.file("reversed.usr"), bankFile(identOf("User"), 'B', 0x01020300, true));

    const BankRead native = readBank(temp.file("native.usr"), dataUser);
    const BankRead reversed = readBank(temp.file("reversed.usr"), dataUser);
    ASSERT_EQ(native.result, 0);
    ASSERT_EQ(reversed.result, 0);
    EXPECT_FALSE(native.swapped);
    EXPECT_TRUE(reversed.swapped);
    // Both files must give the same version, count and floats, so the reversal covers the payload
    // as well as the header.
    for (const BankRead& read : {native, reversed}) {
        EXPECT_EQ(read.version, 0x01020300u);
        EXPECT_EQ(read.count, 2u);
        EXPECT_EQ(read.values[0], 0.25f);
        EXPECT_EQ(read.values[1], -3.5f);
    }
}

TEST(DataFileHeader, BankHeaderRefusals) {
    tTempFolder temp;
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    // A colour file is a bank file too; the user-bank reader must not take it for a user bank.
    std::string truncatedIdent = identOf("User").substr(0, 20);
    // Every case overwrites the same file. Changing only the 39th byte gives 4. An 'L' file with a
    // big-endian version reads it as 0x00030201 and gives 5. A 20-byte file or an empty one gives
    // 4, while a whole identification and mark with nothing after them gives 5.
    const Case cases[] = {
        {"colour file", bankFile(identOf("Patch Color"), 'L', 0x01020300, false), 4},
        {"last ident byte", bankFile(identOf("User").substr(0, 38) + 'x', 'L', 0x01020300, false), 4},
        {"unknown version", bankFile(identOf("User"), 'L', 0x01020301, false), 5},
        {"version in the wrong order", bankFile(identOf("User"), 'L', 0x01020300, true), 5},
        {"short identification", truncatedIdent, 4},
        {"no version", identOf("User") + 'L', 5},
        {"empty", "", 4},
    };
    for (const Case& c : cases) {
        spill(temp.file("bank.usr"), c.bytes);
        EXPECT_EQ(readBank(temp.file("bank.usr"), dataUser).result, c.result) << c.name;
    }
    // A file that was never written fails at open with 3, before any header is read.
    EXPECT_EQ(readBank(temp.file("absent.usr"), dataUser).result, 3);
}

TEST(DataFileHeader, SettingsHeaderIgnoresByte39AndTakesAReversedVersionAsTheOtherByteOrder) {
    tTempFolder temp;
    constexpr uint32_t accepted[] = {1000, 0x01040404};
    struct Case {
        const char* name;
        char byte39;
        uint32_t version;
        bool bigEndian;
        int result;
        bool swapped;
    };
    // The byte after the identification is not checked, whatever its value. Written big-endian,
    // 1000 does not match natively but matches once reversed, so the reader turns swapping on.
    // 0x01040405 matches in neither order, so the result is 5 and swapping stays off.
    const Case cases[] = {
        {"native", '\0', 0x01040404, false, 0, false},
        {"byte 39 set", '\xFF', 0x01040404, false, 0, false},
        {"other byte order", 'Q', 1000, true, 0, true},
        {"unknown version", '\0', 0x01040405, false, 5, false},
        {"unknown version reversed", '\0', 0x01040405, true, 5, false},
    };
    for (const Case& c : cases) {
        // Settings layout: identification, one byte of any value, version, then the number 7,
        // which must come back in the right order after the header.
        const std::string bytes =
            identOf("Automation") + c.byte39 + u32Bytes(c.version, c.bigEndian) + u32Bytes(7, c.bigEndian);
        spill(temp.file("Ondrix.atm"), bytes);
        tDataFileReader in(temp.file("Ondrix.atm").c_str());
        uint32_t version = 0;
        EXPECT_EQ(readSettingsHeader(in, dataAutomation, accepted, &version), c.result) << c.name;
        EXPECT_EQ(in.isSwapping(), c.swapped) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(version, c.version) << c.name;
            uint32_t next = 0;
            EXPECT_TRUE(in.value(next));
            EXPECT_EQ(next, 7u) << c.name;
        }
    }
    // An identification of another kind is refused with 4 even though its version is accepted; no
    // version pointer is passed.
    spill(temp.file("Ondrix.atm"), identOf("Configuration") + '\0' + u32Bytes(1000, false));
    tDataFileReader in(temp.file("Ondrix.atm").c_str());
    EXPECT_EQ(readSettingsHeader(in, dataAutomation, accepted, nullptr), 4);
}

TEST(DataFileHeader, WrittenHeadersInThisMachinesOrder) {
    tTempFolder temp;
    {
        kavoFile out(temp.file("bank.wvt").c_str(), kavoFileBase::kWriteNew);
        EXPECT_TRUE(writeBankHeader(out, dataWavetables, 0x01020300));
        kavoFile settings(temp.file("Ondrix.con").c_str(), kavoFileBase::kWriteNew);
        EXPECT_TRUE(writeSettingsHeader(settings, dataConfiguration, 0x01040404));
    }
    // The expected bytes are little-endian, so the test expects a little-endian machine. A bank
    // header carries 'L' after the identification, a settings header a NUL.
    EXPECT_EQ(slurp(temp.file("bank.wvt")), identOf("Wavetables") + 'L' + u32Bytes(0x01020300, false));
    EXPECT_EQ(slurp(temp.file("Ondrix.con")), identOf("Configuration") + '\0' + u32Bytes(0x01040404, false));
}

} // namespace
