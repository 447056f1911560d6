/*
 * Tests for reading, saving and forcing the configuration record. Each test builds file bytes with
 * configFile and tPayload, writes them with spill, reads them back over a default tConfig with
 * readConfigFile, then checks single fields or compares whole records byte for byte.
 * readConfigFile returns 0 on success, 3 when the file cannot be opened, 4 when the identification
 * is wrong and 5 when the version is missing or unknown. forceConfig is tested on its own, and the
 * save tests check both the golden bytes and what is left on disk after a failed save.
 */
#include "instrument/files/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/kavoLog.h"
#include "framework/core/kavoStr.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/configFileBytes.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

// Compares the whole object representation, so a change to any field counts, including bytes after
// the terminator in skinName.
bool sameRecord(const tConfig& a, const tConfig& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads path over a record of defaults.
tConfig loaded(const std::string& path, int* result = nullptr) {
    // A default-constructed record holds the defaults, and the reader overwrites only what it
    // reaches. The result code is optional so that tests needing only the record can skip it.
    tConfig record;
    const int code = readConfigFile(path.c_str(), record);
    if (result) *result = code;
    return record;
}

// Used to check that a save leaves exactly one file in its folder.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A record with every field away from its default and inside its range.
tConfig unusualRecord() {
    // Forcing should leave these values unchanged, so a round trip that drops or clamps a field
    // shows up in sameRecord.
    tConfig r;
    r.velocityCurve = 6;
    r.drumMasterTranspose = 1;
    r.drumMasterTune = 1;
    r.keepTempo = 1;
    r.keepBendRange = 1;
    r.mixDown = 1;
    r.autoLoadPatch = 0;
    r.computerKeyboard = 1;
    r.paramHover = 0;
    r.showAssignMap = 1;
    r.rxProgramChange = 0;
    r.rxSpare = 0;
    r.rxExpression = 0;
    r.rxSostenuto = 0;
    r.rxSustain = 0;
    r.rxNRPN = 0;
    r.rxRPN = 0;
    r.rxOmni = 0;
    r.tuningScale = 12;
    for (int s = 0; s < 8; ++s) {
        // Cents run (s*12+p)%101-50, from -50 at [0][0] to 45 at [7][11] (index 95), well inside
        // the ±99 clamp.
        for (int p = 0; p < 12; ++p)
            r.userScaleCents[s][p] = (s * 12 + p) % 101 - 50;
    }
    r.seqPartFollow = 0;
    r.rxVolume = 0;
    r.rxPan = 0;
    // Eleven characters plus the terminator fit the 32-byte name.
    std::strcpy(r.skinName, "Glass Night");
    // 175 lies inside the 100..300 band that forcing accepts, and 16 is one of the sub-voice
    // counts it keeps.
    r.uiScale = 175;
    r.subVoices = 16;
    return r;
}

TEST(Config, SavedDefaultsAreTheGoldenFile) {
    tTempFolder temp;
    const std::string path = temp.file("user/Ondrix.con");
    ASSERT_EQ(writeConfigFile(path.c_str(), tConfig{}), 0);

    tPayload defaults;
    // Offsets in the payload: curve 3 at 0, scale 100 at 451, sub-voices 8 at 455 and the skin
    // name at 419. The loop marks each flag whose default is 1.
    defaults.u32(0, 3).u32(12, 1).u32(451, 100).u8(455, 8).text(419, "Default");
    for (std::size_t on : {9, 10, 20, 21, 22, 23, 24, 25, 26, 27, 416, 417, 418})
        defaults.u8(on, 1);
    const std::string bytes = slurp(path);
    // 504 bytes are 48 bytes of header followed by the 456-byte payload of the newest version.
    ASSERT_EQ(bytes.size(), 504u);
    EXPECT_EQ(bytes, configFile(0x01040404, 456, defaults.bytes, false));
    EXPECT_EQ(namesIn(temp.file("user")), std::vector<std::string>{"Ondrix.con"});
}

TEST(Config, SaveAndLoadKeepEveryField) {
    tTempFolder temp;
    const std::string path = temp.file("user/Ondrix.con");
    const tConfig saved = unusualRecord();
    ASSERT_EQ(writeConfigFile(path.c_str(), saved), 0);
    int result = -1;
    EXPECT_TRUE(sameRecord(loaded(path, &result), saved));
    EXPECT_EQ(result, 0);
}

TEST(Config, EveryAcceptedVersionLoadsInEitherByteOrder) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    const uint32_t oldVersions[] = {1000, 0x01010000, 0x01010200};
    const uint32_t newVersions[] = {0x01020502, 0x01030901, 0x01040404};
    for (bool bigEndian : {false, true}) {
        tPayload payload;
        payload.bigEndian = bigEndian;
        payload.u32(0, 5).u8(5, 1).u8(7, 0).u8(8, 1).u32(12, 0).u32(28, 9);
        // Cents are stored as 32-bit values from offset 32, four bytes each, so [7][11] (index 95)
        // sits at 32+380=412. A negative value is stored through its unsigned pattern.
        payload.u32(32, static_cast<uint32_t>(-7)).u32(32 + 4 * 95, 44);
        payload.text(419, "Dark").u32(451, 250).u8(455, 4);

        auto check = [&](uint32_t version, const std::string& body) {
            const std::string what = std::to_string(version) + (bigEndian ? " reversed" : "");
            // The size field is set to the body length, so old and new layouts each state their
            // own size.
            spill(path, configFile(version, static_cast<uint32_t>(body.size()), body, bigEndian));
            int result = -1;
            const tConfig c = loaded(path, &result);
            EXPECT_EQ(result, 0) << what;
            EXPECT_EQ(c.velocityCurve, 5) << what;
            EXPECT_EQ(c.drumMasterTune, 1) << what;
            EXPECT_EQ(c.keepBendRange, 1) << what;
            EXPECT_EQ(c.mixDown, 1) << what;
            EXPECT_EQ(c.paramHover, 0) << what;
            EXPECT_EQ(c.tuningScale, 9) << what;
            EXPECT_EQ(c.userScaleCents[0][0], -7) << what;
            EXPECT_EQ(c.userScaleCents[7][11], 44) << what;
            EXPECT_STREQ(c.skinName, "Dark") << what;
            EXPECT_EQ(c.uiScale, 250u) << what;
            EXPECT_EQ(c.subVoices, 4) << what;
        };
        // Old versions get the 455-byte layout without offset 7, and the fields after it must land
        // at the same places as in the new layout.
        for (uint32_t version : oldVersions)
            check(version, payload.oldLayout());
        for (uint32_t version : newVersions)
            check(version, payload.bytes);
    }
}

TEST(Config, OldLayoutFillsAroundOffset7) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    // 455 bytes: offsets 0..6, then 8..455; every byte 1 but the curve and the scale.
    tPayload payload;
    // Every byte is 1, so a field that is read shows 1 and a shifted read would show up at the
    // curve or the scale.
    payload.bytes = std::string(456, '\x01');
    payload.u32(0, 2).u32(451, 300);
    spill(path, configFile(0x01010200, 455, payload.oldLayout(), false));
    const tConfig c = loaded(path);
    EXPECT_EQ(c.velocityCurve, 2);
    EXPECT_EQ(c.drumMasterTranspose, 1);
    EXPECT_EQ(c.keepTempo, 1);
    EXPECT_EQ(c.keepBendRange, 1); // 0 from the old layout, then forced
    EXPECT_EQ(c.mixDown, 1);
    EXPECT_EQ(c.rxPan, 1);
    EXPECT_EQ(c.uiScale, 300u);
    EXPECT_EQ(c.subVoices, 1);
}

TEST(Config, RefusedFilesLeaveTheRecord) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    const tConfig before = unusualRecord();
    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    // Overwrites part of the identification text, leaving a file whose header and version are
    // valid but whose kind differs.
    std::string otherKind = configFile(0x01040404, 456, std::string(456, '\0'), false);
    otherKind.replace(20, 13, "Automation   ");
    const Case cases[] = {
        {"other kind", otherKind, 4},
        {"short identification", configIdentField().substr(0, 30), 4},
        {"unknown version", configFile(0x01040405, 456, std::string(456, '\0'), false), 5},
        {"no version", configIdentField(), 5},
    };
    // Each refused file must leave the unusual values in place, so a partial read before the
    // refusal would fail sameRecord.
    for (const Case& c : cases) {
        spill(path, c.bytes);
        tConfig record = before;
        EXPECT_EQ(readConfigFile(path.c_str(), record), c.result) << c.name;
        EXPECT_TRUE(sameRecord(record, before)) << c.name;
    }
    tConfig record;
    // A missing file gives 3 and leaves the record unforced: keepBendRange keeps its default 0,
    // which forcing would turn to 1.
    EXPECT_EQ(readConfigFile(temp.file("absent/Ondrix.con").c_str(), record), 3);
    EXPECT_EQ(record.keepBendRange, 0);
    EXPECT_EQ(record.ramsSwitch, 1);
}

TEST(Config, ByteIgnoredAfterTheIdentification) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    // The extra byte after the identification is '\x7F', which the reader must skip. The 4-byte
    // payload reaches only the curve.
    spill(path, configFile(0x01040404, 4, std::string("\x02\0\0\0", 4), false, '\x7F'));
    int result = -1;
    EXPECT_EQ(loaded(path, &result).velocityCurve, 2);
    EXPECT_EQ(result, 0);
}

TEST(Config, ForcingBringsEveryFieldIntoRange) {
    struct Case {
        const char* name;
        void (*set)(tConfig&);
        bool (*holds)(const tConfig&);
    };
    // Worked bounds: curve is clamped to 0..6, cents to -99..99 and tuning to 0..15. A scale
    // outside 100..300 becomes 1, and 1 stays 1. Sub-voices 3 and 255 become 8, and 16 stays. A
    // skin name with "..", "/" or "\" becomes "Default", while a plain dot as in "Dark.v2" stays.
    // An unterminated name is cut to 31 characters.
    const Case cases[] = {
        {"curve 9", [](tConfig& c) { c.velocityCurve = 9; },
         [](const tConfig& c) { return c.velocityCurve == 6; }},
        {"curve -2", [](tConfig& c) { c.velocityCurve = -2; },
         [](const tConfig& c) { return c.velocityCurve == 0; }},
        {"cent 75", [](tConfig& c) { c.userScaleCents[3][4] = 75; },
         [](const tConfig& c) { return c.userScaleCents[3][4] == 75; }},
        {"cent 120", [](tConfig& c) { c.userScaleCents[3][4] = 120; },
         [](const tConfig& c) { return c.userScaleCents[3][4] == 99; }},
        {"cent -180", [](tConfig& c) { c.userScaleCents[7][11] = -180; },
         [](const tConfig& c) { return c.userScaleCents[7][11] == -99; }},
        {"scale 99", [](tConfig& c) { c.uiScale = 99; }, [](const tConfig& c) { return c.uiScale == 1; }},
        {"scale 301", [](tConfig& c) { c.uiScale = 301; }, [](const tConfig& c) { return c.uiScale == 1; }},
        {"scale 0", [](tConfig& c) { c.uiScale = 0; }, [](const tConfig& c) { return c.uiScale == 1; }},
        {"scale 100", [](tConfig& c) { c.uiScale = 100; }, [](const tConfig& c) { return c.uiScale == 100; }},
        {"scale 300", [](tConfig& c) { c.uiScale = 300; }, [](const tConfig& c) { return c.uiScale == 300; }},
        {"scale 1", [](tConfig& c) { c.uiScale = 1; }, [](const tConfig& c) { return c.uiScale == 1; }},
        {"tuning 20", [](tConfig& c) { c.tuningScale = 20; },
         [](const tConfig& c) { return c.tuningScale == 15; }},
        {"tuning -1", [](tConfig& c) { c.tuningScale = -1; },
         [](const tConfig& c) { return c.tuningScale == 0; }},
        {"hover 5", [](tConfig& c) { c.paramHover = 5; }, [](const tConfig& c) { return c.paramHover == 1; }},
        {"map -3", [](tConfig& c) { c.showAssignMap = -3; },
         [](const tConfig& c) { return c.showAssignMap == 0; }},
        {"sub-voices 255", [](tConfig& c) { c.subVoices = 255; },
         [](const tConfig& c) { return c.subVoices == 8; }},
        {"sub-voices 3", [](tConfig& c) { c.subVoices = 3; },
         [](const tConfig& c) { return c.subVoices == 8; }},
        {"sub-voices 16", [](tConfig& c) { c.subVoices = 16; },
         [](const tConfig& c) { return c.subVoices == 16; }},
        {"bend range and RAMs", [](tConfig& c) { c.keepBendRange = 0, c.ramsSwitch = 0; },
         [](const tConfig& c) { return c.keepBendRange == 1 && c.ramsSwitch == 1; }},
        {"skin without zero", [](tConfig& c) { std::memset(c.skinName, 'S', sizeof c.skinName); },
         [](const tConfig& c) { return std::string(c.skinName) == std::string(31, 'S'); }},
        {"skin ../x", [](tConfig& c) { std::strcpy(c.skinName, "../x"); },
         [](const tConfig& c) { return std::string(c.skinName) == "Default"; }},
        {"skin a/b", [](tConfig& c) { std::strcpy(c.skinName, "a/b"); },
         [](const tConfig& c) { return std::string(c.skinName) == "Default"; }},
        {"skin a\\b", [](tConfig& c) { std::strcpy(c.skinName, "a\\b"); },
         [](const tConfig& c) { return std::string(c.skinName) == "Default"; }},
        {"skin Dark.v2", [](tConfig& c) { std::strcpy(c.skinName, "Dark.v2"); },
         [](const tConfig& c) { return std::string(c.skinName) == "Dark.v2"; }},
    };
    // Each case starts from defaults, so only the field it sets can make forceConfig change the
    // outcome.
    for (const Case& c : cases) {
        tConfig record;
        c.set(record);
        forceConfig(record);
        EXPECT_TRUE(c.holds(record)) << c.name;
    }
}

TEST(Config, HostileSizesReadNothingOutsideTheRecordOrTheFile) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    tPayload full;
    full.bytes = std::string(456, '\x01');
    // The full payload sets curve 2, scale 200 and sub-voices 2, with every other byte 1. This
    // makes it plain which offsets a size let the reader reach.
    full.u32(0, 2).u32(451, 200).u8(455, 2);
    struct Case {
        const char* name;
        uint32_t version;
        uint32_t size;
        std::string payload;
        int curve;        // what velocityCurve ends as
        uint8_t mixDown;  // offset 8
        uint8_t rxPan;    // offset 418
        uint32_t uiScale; // offset 451
    };
    const tConfig d;
    // For example, "old, size 7" reads offsets 0..6 only, so mixDown at 8 keeps its default. In
    // "size 456 in a 100-byte file", the 48-byte header leaves 52 payload bytes: offset 8 is read,
    // while offsets 418 and 451 are not.
    const Case cases[] = {
        {"old, size 0", 1000, 0, "", d.velocityCurve, d.mixDown, d.rxPan, d.uiScale},
        {"old, size 3", 1000, 3, full.bytes.substr(0, 3), 2, d.mixDown, d.rxPan, d.uiScale},
        {"old, size 7", 1000, 7, full.oldLayout().substr(0, 7), 2, d.mixDown, d.rxPan, d.uiScale},
        {"old, size above the file", 1000, 0xFFFFFFFF, full.oldLayout(), 2, 1, 1, 200},
        {"new, size 0xFFFFFFFF", 0x01040404, 0xFFFFFFFF, full.bytes + std::string(100, '\x09'), 2, 1, 1, 200},
        {"new, size 10000", 0x01040404, 10000, full.bytes + std::string(9544, '\x09'), 2, 1, 1, 200},
        {"new, size 456 in a 100-byte file", 0x01040404, 456, full.bytes.substr(0, 52), 2, 1, d.rxPan,
         d.uiScale},
    };
    for (const Case& c : cases) {
        spill(path, configFile(c.version, c.size, c.payload, false));
        int result = -1;
        const tConfig record = loaded(path, &result);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(record.velocityCurve, c.curve) << c.name;
        EXPECT_EQ(record.mixDown, c.mixDown) << c.name;
        EXPECT_EQ(record.rxPan, c.rxPan) << c.name;
        EXPECT_EQ(record.uiScale, c.uiScale) << c.name;
        // Sub-voices at offset 455 changes only in the cases that reached the scale at 451.
        EXPECT_EQ(record.subVoices, c.uiScale == 200 ? 2 : d.subVoices) << c.name;
    }
}

TEST(Config, ReversedShortFileKeepsTheFieldsItDoesNotReach) {
    tTempFolder temp;
    const std::string path = temp.file("Ondrix.con");
    tPayload payload;
    payload.bigEndian = true;
    payload.u32(0, 4);
    // A big-endian file whose payload stops after the curve. The curve must be swapped to 4, and
    // the unread paramHover and uiScale keep their defaults 1 and 100.
    spill(path, configFile(0x01040404, 4, payload.bytes.substr(0, 4), true));
    const tConfig c = loaded(path);
    EXPECT_EQ(c.velocityCurve, 4);
    EXPECT_EQ(c.paramHover, 1);
    EXPECT_EQ(c.uiScale, 100u);
}

TEST(Config, FailedSaveLeavesTheOldFileAndSaysSo) {
    tTempFolder temp;
    fs::create_directory(temp.file("user"));
    const std::string path = temp.file("user/Ondrix.con");
    const std::string old = configFile(0x01040404, 456, std::string(456, '\x01'), false);
    spill(path, old);
    // The child may not grow a file beyond 100 bytes: the save fails as on a full disk.
    const int code = runWithFileSizeLimit(100, [&] {
        std::string lines;
        _logSetSink([&](const char* line) { lines += line; });
        const int result = writeConfigFile(path.c_str(), unusualRecord());
        // Clears the sink before the lambda returns, so nothing else is added to lines.
        _logSetSink(nullptr);
        if (result != 3) return 10;
        const std::string expected = "[ERROR] file not created : " + path + " [0000001B]\n";
        return lines == expected ? 0 : 11;
    });
    EXPECT_EQ(code, 0);
    // The old 504-byte file must survive unchanged, and no partial or extra file may remain beside
    // it.
    EXPECT_EQ(slurp(path), old);
    EXPECT_EQ(namesIn(temp.file("user")), std::vector<std::string>{"Ondrix.con"});
}

} // namespace
