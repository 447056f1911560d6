// User banks and patch colours as the first instance finds them in the user folder, and as the
// user's stores write them back.
#include "framework/core/kavoTime.h"
#include "instrument/files/backupFile.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/instrument/files/bankFixture.h"
#include "tests/support/editorBanks.h"
#include "tests/support/engineFixture.h"
#include "tests/support/fileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const unsigned long long aprilNinth = kavoTime::time2microsec(kavoTime(2031, 4, 9, 17, 5, 42, 0));
const std::string backupStamp = ".2031-04-09 17-05-42.bak";
// An empty bank: 128 singles of 1,789 values and 9 globals.
constexpr uintmax_t emptyBankBytes = 928816;

// A single whose only channel carries the patch's name and a value that tells it apart.
tPatchData single(const std::string& name, uint16_t colour, float mark) {
    return {name, colour, {{name, {mark, 0.25f}}}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.0f}};
}

const std::vector<tPatchData> twoSingles = {single("Lead", 2, 0.5f), single("Bass", 3, 0.75f)};

// A colour file with one record per entry: the category number and its colours.
tBankImage colourFile(const std::vector<std::pair<uint32_t, std::vector<int16_t>>>& records) {
    tBankImage image;
    tByteWriter out(image, tByteOrder::machine);
    out.putBankHeader(dataPatchColor, patchColorVersion);
    out.put<int32_t>(static_cast<int32_t>(records.size()));
    for (const auto& [number, colours] : records) {
        out.put<uint32_t>(number);
        out.put<int32_t>(static_cast<int32_t>(colours.size()));
        out.putArray(colours.data(), colours.size());
    }
    return image;
}

// The image with its last four bytes, a count, replaced.
tBankImage endingIn(tBankImage image, int32_t count) {
    poke(image, image.size() - 4, count);
    return image;
}

// The file's identity on disk: a save through a temporary file gives the target a new one.
ino_t fileIdentity(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class UserBanks : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        user = temp.file("user/Kestrova/Ondrix/");
        fs::create_directories(user);
        backupClockSeam = [] { return aprilNinth; };
    }
    void TearDown() override {
        instance.reset();
        backupClockSeam = nullptr;
        BankFixture::TearDown();
    }

    void putUser(const std::string& name, const tBankImage& image) const {
        ASSERT_EQ(writeBankFile((user + name).c_str(), image), 0);
    }
    // The first instance of the process, built over the folders as they are.
    void start() {
        instance = std::make_unique<tEngineInstance>();
        ASSERT_TRUE(instance->built()) << instance->error();
    }
    void restart() {
        instance.reset();
        start();
    }
    Ondrix& engine() { return instance->engine(); }

    // The user categories in list order as "NNN Name", each found again through its number.
    static std::vector<std::string> userCategories() {
        std::vector<std::string> found;
        for (int c = patchList.firstUser; c < patchList.numCategories; ++c) {
            const tPatchCategory& ctg = patchList.categories[c];
            char text[40];
            std::snprintf(text, sizeof text, "%03d %s", ctg.number, ctg.name);
            found.push_back(text);
            EXPECT_EQ(seqnPatch[ctg.number], c) << text;
            EXPECT_EQ(ctg.colour, 3) << text;
        }
        return found;
    }
    static const tPatchCategory& userCategory(int distance) {
        return patchList.categories[patchList.firstUser + distance];
    }
    static std::vector<uint16_t> colours(const tPatchCategory& ctg) {
        std::vector<uint16_t> found;
        for (int p = 0; p < ctg.numPatches; ++p)
            found.push_back(ctg.patches[p].colour);
        return found;
    }
    // The names of the files in the user folder, sorted.
    std::vector<std::string> userFiles(const std::string& extension = ".usr") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(user))
            if (entry.path().extension() == extension) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Nothing half-written or moved aside is left in the user folder.
    void expectNoLeftovers() const {
        for (const auto& entry : fs::directory_iterator(user)) {
            const std::string name = entry.path().filename();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_EQ(name.find(".bak"), std::string::npos) << name;
        }
    }
    std::string userBox(const std::string& message, const std::string& file) const {
        return message + " - " + user + file;
    }

    std::string user;
    std::unique_ptr<tEngineInstance> instance;
};

TEST_F(UserBanks, FirstStartOverTheFolderContents) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, tBankImage>> files;
        int factoryCategories;
        std::vector<std::string> categories;
        std::vector<std::string> boxes; // file names in the user folder
        std::vector<std::string> filesAfter;
    } rows[] = {
        {"nothing yet",
         {},
         0,
         {"120 User 1", "121 User 2", "122 User 3", "123 User 4"},
         {},
         {"120 User 1.usr", "121 User 2.usr", "122 User 3.usr", "123 User 4.usr"}},
        {"two banks",
         {{"120 Strings.usr", userBankFileImage(twoSingles)},
          {"121 Keys.usr", userBankFileImage(twoSingles)}},
         0,
         {"120 Strings", "121 Keys", "122 User 3", "123 User 4"},
         {},
         {"120 Strings.usr", "121 Keys.usr", "122 User 3.usr", "123 User 4.usr"}},
        // A number at or below the one before becomes the next one, and the whole file name the
        // name; the empty banks stay above the last number. The bank is written under its new name
        // and its old file goes.
        {"numbers out of order",
         {{"050 Mine.usr", userBankFileImage(twoSingles)}, {"130 Pads.usr", userBankFileImage(twoSingles)}},
         0,
         {"120 050 Mine", "130 Pads", "131 User 3", "132 User 4"},
         {},
         {"120 050 Mine.usr", "130 Pads.usr", "131 User 3.usr", "132 User 4.usr"}},
        // No number is left after 999: the second bank is reported and left alone, and no empty bank
        // can follow.
        {"numbers used up",
         {{"999 Last.usr", userBankFileImage(twoSingles)}, {"999 More.usr", userBankFileImage(twoSingles)}},
         0,
         {"999 Last"},
         {"999 More.usr"},
         {"999 Last.usr", "999 More.usr"}},
        {"room for two more categories",
         {},
         126,
         {"120 User 1", "121 User 2"},
         {},
         {"120 User 1.usr", "121 User 2.usr"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        instance.reset();
        fs::remove_all(user);
        fs::remove_all(folder);
        fs::create_directories(user);
        fs::create_directories(folder);
        for (int c = 0; c < row.factoryCategories; ++c) {
            // Factory numbers stay below the user banks' numbers.
            char name[24];
            std::snprintf(name, sizeof name, "%03d F%d.pth", c % 100, c);
            put(name, patchBankImage({}));
        }
        for (const auto& [name, image] : row.files)
            putUser(name, image);
        clear();

        start();
        EXPECT_EQ(patchList.firstUser, row.factoryCategories);
        EXPECT_EQ(userCategories(), row.categories);
        std::vector<std::string> expectedBoxes;
        for (const std::string& file : row.boxes)
            expectedBoxes.push_back(userBox("Patches file No. is overflow.", file));
        EXPECT_EQ(boxes(), expectedBoxes);
        EXPECT_EQ(userFiles(), row.filesAfter);
        for (const std::string& file : row.filesAfter)
            if (file.find(" User ") != std::string::npos) {
                EXPECT_EQ(fs::file_size(user + file), emptyBankBytes) << file;
            }
        expectNoLeftovers();
    }
}

TEST_F(UserBanks, EmptyBanksHoldTheDefaultChannelAndASecondStartReadsThemAsWritten) {
    start();
    ASSERT_EQ(userCategories(),
              (std::vector<std::string>{"120 User 1", "121 User 2", "122 User 3", "123 User 4"}));
    // The default program does not exist yet when the first instance loads the banks; the
    // empty patches still hold its values, not zeros.
    for (int distance = 0; distance < minUserBanks; ++distance) {
        const tPatchCategory& ctg = userCategory(distance);
        ASSERT_EQ(ctg.numPatches, 128);
        for (int p = 0; p < ctg.numPatches; p += 127) {
            const tPatch& patch = ctg.patches[p];
            EXPECT_STREQ(patch.name, "<empty>");
            EXPECT_EQ(patch.colour, 1);
            ASSERT_EQ(patch.numChs, 1);
            EXPECT_STREQ(patch.chans[0].name, "<empty>");
            ASSERT_EQ(patch.chans[0].numValues, 1789);
            for (int i = 0; i < 1789; ++i)
                ASSERT_EQ(patch.chans[0].values[i], defaultProgram.paramValue(prm::chanIndex(0, 17 + i)))
                    << i;
            ASSERT_EQ(patch.numVals, 9);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(patch.vals[i], defaultProgram.paramValue(9 + i)) << i;
            EXPECT_EQ(patch.vals[8], 0.0f);
        }
    }
    EXPECT_EQ(userFiles(".plc"), std::vector<std::string>{"Ondrix.plc"});
    std::vector<ino_t> written;
    for (const std::string& file : userFiles())
        written.push_back(fileIdentity(user + file));

    clear();
    restart();
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total User 512 Patches (Combi 0, Single 512)\n"), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    // Four banks were found: none is written again.
    std::vector<ino_t> after;
    for (const std::string& file : userFiles())
        after.push_back(fileIdentity(user + file));
    EXPECT_EQ(after, written);
    expectNoLeftovers();
}

TEST_F(UserBanks, ARenamedBankMovesToItsNewNameWithoutCopiesAcrossStarts) {
    const struct {
        const char* name;
        std::vector<std::string> files; // each with the single "Lead"
        std::vector<std::string> categories;
        std::vector<std::string> filesAfterStore;
    } rows[] = {
        {"number below the first user number",
         {"050 Mine.usr", "130 A.usr", "131 B.usr", "132 C.usr"},
         {"120 050 Mine", "130 A", "131 B", "132 C"},
         {"120 050 Mine.usr", "130 A.usr", "131 B.usr", "132 C.usr"}},
        // The new name is another bank's file: that bank moves to its own new name first.
        {"new name taken by another bank's file",
         {"050 Mine.usr", "120 050 Mine.usr", "130 A.usr", "131 B.usr"},
         {"120 050 Mine", "121 120 050 Mine", "130 A", "131 B"},
         {"120 050 Mine.usr", "121 120 050 Mine.usr", "130 A.usr", "131 B.usr"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        instance.reset();
        fs::remove_all(user);
        fs::create_directories(user);
        for (size_t k = 0; k < row.files.size(); ++k)
            putUser(row.files[k], userBankFileImage({single("Lead", 2, 0.1f * static_cast<float>(k + 1))}));

        start();
        ASSERT_EQ(userCategories(), row.categories);
        // Four banks: the start-up writes none of them.
        EXPECT_EQ(userFiles(), row.files);

        // The editor's store: the channel becomes the bank's second patch, then the bank is written.
        engine().setChanName(0, "Stored");
        const int first = patchList.firstUser;
        ASSERT_EQ(engine().savePatch(first, -1, false), 0);
        ASSERT_TRUE(engine().saveUser(first));
        EXPECT_EQ(userFiles(), row.filesAfterStore);
        expectNoLeftovers();

        restart();
        EXPECT_EQ(userCategories(), row.categories);
        for (size_t k = 0; k < row.files.size(); ++k) {
            const tPatchCategory& ctg = userCategory(static_cast<int>(k));
            ASSERT_EQ(ctg.numPatches, k == 0 ? 2 : 1) << k;
            EXPECT_STREQ(ctg.patches[0].name, "Lead");
            // Every bank kept its own patch.
            EXPECT_EQ(ctg.patches[0].chans[0].values[0], 0.1f * static_cast<float>(k + 1)) << k;
        }
        EXPECT_STREQ(userCategory(0).patches[1].name, "Stored");
        EXPECT_EQ(userFiles(), row.filesAfterStore);
    }
}

TEST_F(UserBanks, ADamagedBankIsMovedAsideMadeEmptyAndWrittenAndTheNextOneLoads) {
    // One patch of two values and nine globals: the record starts at 48, the channel's value
    // count is at 104, the global count at 116.
    const tBankImage good = userBankFileImage({single("Hurt", 1, 0.5f)});
    const auto poked = [&good](auto offset, auto value) {
        tBankImage image = good;
        poke(image, offset, value);
        return image;
    };
    const std::string recovery = "\nBackup and initialization will be executed.";
    const struct {
        const char* name;
        tBankImage image;
        std::string message;
        std::string logLine;
    } rows[] = {
        {"identification",
         [&] {
             tBankImage i = good;
             i[22] = 'X';
             return i;
         }(),
         "User file ID is not correct.", "[1:125] Hurt : file ID is not correct."},
        {"version", poked(size_t{40}, uint32_t{2}), "User file version is not supported.",
         "[1:125] Hurt: file version is not supported. (2)"},
        {"no patches", poked(size_t{44}, int32_t{0}), "Invalid number of patches in a category.",
         "[1:125] Hurt: numPatches = 0"},
        {"too many patches", poked(size_t{44}, int32_t{129}), "Invalid number of patches in a category.",
         "[1:125] Hurt: numPatches = 129"},
        {"no channels", poked(size_t{74}, int16_t{0}), "Invalid number of channels in a patch.",
         "001 Hurt - 000 Hurt"},
        {"too many channels", poked(size_t{74}, int16_t{17}), "Invalid number of channels in a patch.",
         "001 Hurt - 000 Hurt"},
        {"no values", poked(size_t{104}, int32_t{0}), "Invalid number of values in a patch.",
         "[1:125] Hurt (000) Hurt[0]: numValues = 0"},
        {"too many values", poked(size_t{104}, int32_t{1790}), "Invalid number of values in a patch.",
         "[1:125] Hurt (000) Hurt[0]: numValues = 1790"},
        {"no globals", poked(size_t{116}, int32_t{0}), "Invalid number of global values in a patch.",
         "[1:125] Hurt (000) Hurt: numGlobalValues = 0"},
        {"too many globals", poked(size_t{116}, int32_t{10}), "Invalid number of global values in a patch.",
         "[1:125] Hurt (000) Hurt: numGlobalValues = 10"},
        {"cut inside the values",
         [] {
             tBankImage image =
                 userBankFileImage({{"Hurt", 1, {{"Hurt", std::vector<float>(100, 0.5f)}}, {0.0f}}});
             image.resize(308);
             return image;
         }(),
         "Invalid number of values in a patch.", "[1:125] Hurt (000) Hurt[0]: numValues = 100"},
        {"cut inside the globals", tBankImage(good.begin(), good.end() - 2),
         "Invalid number of global values in a patch.", "[1:125] Hurt (000) Hurt: numGlobalValues = 9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        instance.reset();
        fs::remove_all(user);
        fs::create_directories(user);
        putUser("121 First.usr", userBankFileImage(twoSingles));
        putUser("125 Hurt.usr", row.image);
        putUser("130 Next.usr", userBankFileImage(twoSingles));
        clear();

        start();
        EXPECT_EQ(boxes(), std::vector<std::string>{userBox(row.message + recovery, "125 Hurt.usr")});
        EXPECT_EQ(logged("[ERROR] " + row.logLine + "\n"), 1) << row.logLine;
        EXPECT_EQ(slurp(user + "125 Hurt.usr" + backupStamp),
                  std::string(row.image.begin(), row.image.end()));
        // The empty bank keeps above the bank before it; the next bank still loads.
        EXPECT_EQ(userCategories(),
                  (std::vector<std::string>{"121 First", "122 User 2", "130 Next", "131 User 4"}));
        EXPECT_EQ(userCategory(1).numPatches, 128);
        EXPECT_EQ(userCategory(2).numPatches, 2);
        EXPECT_EQ(userFiles(), (std::vector<std::string>{"121 First.usr", "122 User 2.usr", "130 Next.usr",
                                                         "131 User 4.usr"}));
        EXPECT_EQ(fs::file_size(user + "122 User 2.usr"), emptyBankBytes);
    }
}

TEST_F(UserBanks, ADamagedBankAtTheFirstStartIsShownOnceWhenSomethingCanShowIt) {
    // The first start of a process: nothing registered to show a box yet (the first editor
    // window registers it).
    const OsAlertHandler recorder = osSetAlertHandler({});
    osShowHeldAlerts(); // nothing from earlier tests
    tBankImage damaged = userBankFileImage(twoSingles);
    damaged[22] = 'X';
    putUser("125 Hurt.usr", damaged);
    clear();
    start();
    EXPECT_EQ(logged("[ERROR] User file ID is not correct."), 1) << "in the log at once";
    osSetAlertHandler(recorder);
    EXPECT_EQ(boxes(), std::vector<std::string>{}) << "not shown before the window";
    osShowHeldAlerts();
    osShowHeldAlerts();
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           userBox("User file ID is not correct.\nBackup and initialization will be "
                                   "executed.",
                                   "125 Hurt.usr")});
}

TEST_F(UserBanks, TheEmptyBankOfADamagedOneNeverTakesTheFileOfAnother) {
    // Renumbered after "050 Mine", the damaged second bank's empty replacement is named "122 User 3":
    // the file of the bank after it, which must keep its patches.
    putUser("050 Mine.usr", userBankFileImage({single("Mine", 2, 0.1f)}));
    putUser("120 User 1.usr", userBankFileImage({single("One", 2, 0.2f)}));
    tBankImage damaged = userBankFileImage({single("Two", 2, 0.3f)});
    poke(damaged, size_t{40}, uint32_t{2});
    putUser("121 User 2.usr", damaged);
    putUser("122 User 3.usr", userBankFileImage({single("Three", 2, 0.4f)}));
    putUser("123 User 4.usr", userBankFileImage({single("Four", 2, 0.5f)}));
    const auto storedPatches = [] {
        std::vector<std::string> names;
        for (int c = patchList.firstUser; c < patchList.numCategories; ++c) {
            const tPatchCategory& ctg = patchList.categories[c];
            for (int p = 0; p < ctg.numPatches; ++p)
                if (std::string(ctg.patches[p].name) != emptyPatchName) names.push_back(ctg.patches[p].name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> good = {"Four", "Mine", "One", "Three"};

    start();
    EXPECT_EQ(storedPatches(), good);
    EXPECT_EQ(slurp(user + "121 User 2.usr" + backupStamp), std::string(damaged.begin(), damaged.end()));
    restart();
    EXPECT_EQ(storedPatches(), good);
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(UserBanks, ADamagedBankThatCannotBeMovedAsideStaysOnDiskAsItIs) {
    // The empty bank that would replace it has the very same name: writing it would destroy the
    // only copy of the user's patches. A folder in the way of the backup name stops the move.
    tBankImage damaged = userBankFileImage(twoSingles);
    damaged[22] = 'X';
    putUser("120 User 1.usr", damaged);
    const std::string inTheWay = user + "120 User 1.usr" + backupStamp;
    fs::create_directories(inTheWay + "/kept");
    const std::string bytes(damaged.begin(), damaged.end());

    start();
    EXPECT_TRUE(slurp(user + "120 User 1.usr") == bytes);
    EXPECT_EQ(userCategory(0).numPatches, 0); // like a bank that could not be opened: nothing to load
    instance.reset();
    EXPECT_TRUE(slurp(user + "120 User 1.usr") == bytes); // nor written on the way out
    EXPECT_TRUE(fs::exists(inTheWay + "/kept"));
}

TEST_F(UserBanks, BankFilesWithUpperCaseExtensionsOpenUnderTheirOwnNames) {
    putUser("120 Mine.USR", userBankFileImage(twoSingles));
    put("010 Keys.PTH", patchBankImage({single("Keys", 1, 0.1f)}));
    start();
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    ASSERT_EQ(patchList.firstUser, 1);
    EXPECT_STREQ(patchList.categories[0].name, "Keys");
    EXPECT_EQ(patchList.categories[0].numPatches, 1);
    EXPECT_EQ(userCategory(0).numPatches, 2);

    // A store is written back to the same file, not beside it.
    const int first = patchList.firstUser;
    ASSERT_EQ(engine().savePatch(first, -1, false), 0);
    ASSERT_TRUE(engine().saveUser(first));
    restart();
    EXPECT_EQ(userCategory(0).numPatches, 3);
    EXPECT_FALSE(fs::exists(user + "120 Mine.usr"));
    EXPECT_EQ(boxes(), std::vector<std::string>{});
}

TEST_F(UserBanks, ABankOfTheOtherByteOrderReadsTheSame) {
    putUser("120 Mine.usr", userBankFileImage(twoSingles, tByteOrder::reversed));
    start();
    EXPECT_EQ(logged("- [000 Mine] User endian doesn't matched.\n"), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    const tPatchCategory& ctg = userCategory(0);
    ASSERT_EQ(ctg.numPatches, 2);
    for (int p = 0; p < 2; ++p) {
        const tPatchData& expected = twoSingles[p];
        const tPatch& patch = ctg.patches[p];
        EXPECT_EQ(patch.name, expected.name);
        EXPECT_EQ(patch.colour, expected.colour);
        ASSERT_EQ(patch.numChs, 1);
        EXPECT_EQ(std::vector<float>(patch.chans[0].values, patch.chans[0].values + patch.chans[0].numValues),
                  expected.chans[0].values);
        EXPECT_EQ(std::vector<float>(patch.vals, patch.vals + patch.numVals), expected.globals);
    }
}

TEST_F(UserBanks, ColourFileTable) {
    // The bank's own third colour is far outside the palette. A colour file that loads but colours
    // no loaded category keeps the start-up from writing the colours.
    putUser("120 Mine.usr",
            userBankFileImage({single("A", 1, 0.1f), single("B", 1, 0.2f), single("C", 200, 0.3f)}));
    putUser(patchColorFileName, colourFile({{777, {}}}));
    // Two factory categories of one number.
    put("010 Twin.pth", patchBankImage({single("T", 1, 0.1f)}));
    put("010 Twins.pth", patchBankImage({single("T", 1, 0.1f)}));
    start();
    ASSERT_EQ(patchList.firstUser, 2);
    const tPatchCategory& mine = userCategory(0);
    EXPECT_EQ(colours(mine), (std::vector<uint16_t>{1, 1, 2}));

    const struct {
        const char* name;
        tBankImage file;
        bool applied;
        std::vector<uint16_t> colours;
        std::string logLine;
    } rows[] = {
        {"reduced into the palette", colourFile({{120, {11, 0, 8}}}), true, {2, 0, 8}, ""},
        {"negative colour", colourFile({{120, {-3}}}), true, {6, 1, 1}, ""},
        {"more colours than patches", colourFile({{120, {4, 5, 6, 7, 7}}}), true, {4, 5, 6}, ""},
        {"record of a number that is not loaded",
         colourFile({{777, {1, 2, 3}}, {120, {7, 7, 7}}}),
         true,
         {7, 7, 7},
         "(warning) Kestrova:Ondrix: Patch Color file data out of range. ([777]seqn = -1/6)"},
        {"number above 999",
         colourFile({{1000, {}}}),
         false,
         {1, 1, 1},
         "[ERROR] Kestrova:Ondrix: Patch Color file corrupted. (0:absn = 1000)"},
        {"colour count beyond the end",
         endingIn(colourFile({{120, {}}}), 0x7FFFFFFF),
         false,
         {1, 1, 1},
         "[ERROR] Kestrova:Ondrix: Patch Color file corrupted. ([120] numPatches = 2147483647)"},
        {"negative colour count",
         endingIn(colourFile({{120, {}}}), -1),
         false,
         {1, 1, 1},
         "[ERROR] Kestrova:Ondrix: Patch Color file corrupted. ([120] numPatches = -1)"},
        {"negative record count",
         endingIn(colourFile({}), -2),
         false,
         {1, 1, 1},
         "[ERROR] Kestrova:Ondrix: Patch Color file invalid data. (6:numCtgs = -2)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int p = 0; p < 3; ++p)
            mine.patches[p].colour = 1;
        putUser(patchColorFileName, row.file);
        clear();
        EXPECT_EQ(engine().loadPatchColor(), row.applied);
        EXPECT_EQ(colours(mine), row.colours);
        EXPECT_EQ(mine.colorFile, row.applied ? 1 : 0);
        if (!row.logLine.empty()) {
            EXPECT_EQ(logged(row.logLine + "\n"), 1) << row.logLine;
        }
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        patchList.categories[patchList.firstUser].colorFile = 0;
    }

    // Each of two categories of one number takes its own record, in list order.
    putUser(patchColorFileName, colourFile({{10, {4}}, {10, {5}}}));
    EXPECT_TRUE(engine().loadPatchColor());
    EXPECT_EQ(colours(patchList.categories[0]), std::vector<uint16_t>{4});
    EXPECT_EQ(colours(patchList.categories[1]), std::vector<uint16_t>{5});
}

TEST_F(UserBanks, ABankThatCannotBeOpenedIsReportedAndLeftAsItIs) {
    // A link whose target is gone: listed as a bank, but nothing opens.
    fs::create_symlink(temp.file("gone"), user + "125 Gone.usr");
    start();
    EXPECT_EQ(boxes(), std::vector<std::string>{userBox("User file open error.", "125 Gone.usr")});
    EXPECT_EQ(logged("[ERROR] [0:125] Gone : file open error (" + user + "125 Gone.usr)\n"), 1);
    EXPECT_EQ(userCategories(),
              (std::vector<std::string>{"125 Gone", "126 User 2", "127 User 3", "128 User 4"}));
    EXPECT_EQ(userCategory(0).numPatches, 0);
    // No bank without patches is written: a reader would refuse it.
    EXPECT_TRUE(fs::is_symlink(user + "125 Gone.usr"));
}

TEST_F(UserBanks, ColoursOfBanksThatAreNotLoadedAreWrittenBackUnchanged) {
    // No factory bank is there, and one user bank cannot be read: their colours stay in the file.
    putUser("120 Mine.usr", userBankFileImage(twoSingles));
    fs::create_symlink(temp.file("gone"), user + "125 Gone.usr");
    const std::vector<int16_t> empty(maxPatches, 1);
    putUser(patchColorFileName,
            colourFile({{10, {4, 5}}, {120, {6, 7}}, {125, {1, 2, 3}}, {126, empty}, {127, empty}}));
    const tBankImage expected =
        colourFile({{120, {6, 7}}, {125, {1, 2, 3}}, {126, empty}, {127, empty}, {10, {4, 5}}});

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        EXPECT_EQ(colours(userCategory(0)), (std::vector<uint16_t>{6, 7}));
        instance.reset();
        EXPECT_TRUE(slurp(user + patchColorFileName) == std::string(expected.begin(), expected.end()));
    }
}

TEST_F(UserBanks, AColourFileThatCannotBeUsedIsWrittenAgainAtStartUp) {
    const struct {
        const char* name;
        tBankImage file;
        std::string box; // empty: none
    } rows[] = {
        {"negative record count", endingIn(colourFile({}), -1), ""},
        {"another kind of file", userBankFileImage(twoSingles), "Patch Color file ID is not correct."},
        {"another version",
         [] {
             tBankImage file = colourFile({});
             poke(file, 40, uint32_t{2});
             return file;
         }(),
         "Patch Color file version is not supported."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        instance.reset();
        putUser(patchColorFileName, row.file);
        const ino_t before = fileIdentity(user + patchColorFileName);
        clear();
        start();
        EXPECT_EQ(boxes(), row.box.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{userBox(row.box, patchColorFileName)});
        EXPECT_NE(fileIdentity(user + patchColorFileName), before);
        // What was written reads back.
        EXPECT_TRUE(engine().loadPatchColor());
    }
}

TEST_F(UserBanks, AWriteThatFailsLeavesTheOldFilesAndNothingElse) {
    start();
    const int first = patchList.firstUser;
    const std::string bank = user + "120 User 1.usr";
    const std::string colours = user + patchColorFileName;
    const std::string oldBank = slurp(bank), oldColours = slurp(colours);
    userCategory(0).patches[5].colour = 7;

    // The child may not grow a file beyond 1,000 bytes: the writes fail part-way, as on a full disk.
    const int code = runWithFileSizeLimit(1000, [&] {
        const size_t before = alertRecorder.alerts().size();
        if (engine().saveUser(first)) return 10;
        const std::vector<OsAlertRequest> alerts = alertRecorder.alerts();
        if (alerts.size() != before + 1 || alerts.back().informative != "User file create error.\n\n" + bank)
            return 11;
        if (engine().savePatchColor()) return 12;
        return alertRecorder.alerts().size() == before + 1 ? 0 : 13;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(slurp(bank), oldBank);
    EXPECT_EQ(slurp(colours), oldColours);
    expectNoLeftovers();

    // A bank that cannot be put in place stops the save; the user folder stays where the next
    // save goes.
    fs::remove(bank);
    fs::create_directory(bank);
    clear();
    EXPECT_FALSE(engine().saveUser(-1));
    EXPECT_EQ(boxes(), std::vector<std::string>{userBox("User file create error.", "120 User 1.usr")});
    EXPECT_TRUE(fs::is_directory(bank));
    expectNoLeftovers();
    EXPECT_TRUE(engine().saveUser(first + 1));
    EXPECT_EQ(fs::file_size(user + "121 User 2.usr"), emptyBankBytes);
}

TEST_F(UserBanks, WhatIsSavedLoadsTheSameInAFreshProcessState) {
    start();
    // Stores that give the first bank a combination and singles of every kind of channel.
    Ondrix& e = engine();
    const int first = patchList.firstUser;
    e.setParam(prm::chanIndex(1, prm::chanOn), 1.0f);
    e.setParam(prm::chanIndex(1, prm::chanVolume), 0.3f);
    e.setChanName(0, "Low");
    e.setChanName(1, "High");
    e.setProgName("Pair", -1, -1);
    ASSERT_EQ(e.savePatch(first, 0, true), 0);
    e.prmSetCurChan(9);
    e.setChanName(9, "Kit");
    ASSERT_EQ(e.savePatch(first, 1, false), 9);
    userCategory(0).patches[1].colour = 5;
    ASSERT_TRUE(e.saveUser(-1));
    ASSERT_TRUE(e.savePatchColor());

    struct tSnapshot {
        std::string name;
        uint16_t colour;
        std::vector<std::string> chanNames;
        std::vector<std::vector<float>> values;
        std::vector<float> globals;
        bool operator==(const tSnapshot&) const = default;
    };
    const auto snapshot = [] {
        std::vector<std::vector<tSnapshot>> banks;
        for (int c = patchList.firstUser; c < patchList.numCategories; ++c) {
            const tPatchCategory& ctg = patchList.categories[c];
            std::vector<tSnapshot>& bank = banks.emplace_back();
            for (int p = 0; p < ctg.numPatches; ++p) {
                const tPatch& patch = ctg.patches[p];
                tSnapshot& s = bank.emplace_back(tSnapshot{patch.name, patch.colour, {}, {}, {}});
                for (int k = 0; k < patch.numChs; ++k) {
                    s.chanNames.push_back(patch.chans[k].name);
                    s.values.emplace_back(patch.chans[k].values,
                                          patch.chans[k].values + patch.chans[k].numValues);
                }
                s.globals.assign(patch.vals, patch.vals + patch.numVals);
            }
        }
        return banks;
    };
    const std::vector<std::string> names = userCategories();
    const auto saved = snapshot();
    ASSERT_EQ(saved[0][0].chanNames, (std::vector<std::string>{"Low", "High"}));
    ASSERT_EQ(saved[0][1].values[0].size(), 1789u);

    restart();
    EXPECT_EQ(userCategories(), names);
    EXPECT_TRUE(snapshot() == saved);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
}

} // namespace
