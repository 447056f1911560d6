// Names and numbers of the factory bank files, and how they are found.
#include "instrument/files/bankFiles.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(BankFiles, NumberAndNameOfAFileName) {
    const struct {
        const char* file;
        int number;
        const char* name;
    } cases[] = {
        {"000 Basic", 0, "Basic"},
        {"127 Drums", 127, "Drums"},
        {"999 Z", 999, "Z"},
        {"1234 More", 123, " More"}, // only three digits count; the name starts at the fifth
        {"12x Odd", 12, "Odd"},
        {"-1 x", 0, ""}, // no sign: never a negative table index
        {"abc", 0, ""},  // shorter than five characters: empty, nothing read past the text
        {"001 ", 1, ""},
        {"", 0, ""},
        {"002 A name longer than twenty-three", 2, "A name longer than twen"},
        // A cut that would end inside a character ends before it; a whole one stays.
        {"003 AAAAAAAAAAAAAAAAAAAAAA\xC3\xA9", 3, "AAAAAAAAAAAAAAAAAAAAAA"},
        {"004 BBBBBBBBBBBBBBBBBBBBB\xE2\x82\xAC", 4, "BBBBBBBBBBBBBBBBBBBBB"},
        {"005 CCCCCCCCCCCCCCCCCCCC\xE2\x82\xACx", 5, "CCCCCCCCCCCCCCCCCCCC\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bankNumber(c.file), c.number) << c.file;
        char name[bankNameSize];
        std::memset(name, 'X', sizeof name);
        bankName(c.file, name);
        EXPECT_STREQ(name, c.name) << c.file;
        EXPECT_EQ(name[bankNameSize - 1], '\0') << c.file;
    }
}

TEST(BankFiles, ListingKeepsAtMost128FilesOfTheKindInNaturalOrder) {
    tTempFolder temp;
    const std::string folder = temp.file("banks/");
    std::filesystem::create_directories(folder + "005 Folder.smp");
    for (int i = 0; i < 130; ++i)
        std::ofstream(folder + std::to_string(i) + " Bank.smp");
    std::ofstream(folder + "000 Other.wvt");

    static kavoStr names[maxBankFiles];
    ASSERT_EQ(listBankFiles(folder.c_str(), ".smp", names), maxBankFiles);
    for (int i = 1; i < maxBankFiles; ++i) {
        EXPECT_LT(bankNumber(names[i - 1].c()), bankNumber(names[i].c())) << names[i].c();
        EXPECT_NE(std::string(names[i].c()), "005 Folder.smp");
    }
    EXPECT_EQ(listBankFiles(temp.file("missing/").c_str(), ".smp", names), 0);
}

TEST(BankFiles, ListedNamesKeepTheirOwnExtensionAndSortByTheNameBeforeIt) {
    tTempFolder temp;
    const std::string folder = temp.file("banks/");
    std::filesystem::create_directories(folder);
    for (const char* name : {"10 Bass.SMP", "2 Pads b.smp", "2 Pads.Smp"})
        std::ofstream(folder + name);

    static kavoStr names[maxBankFiles];
    ASSERT_EQ(listBankFiles(folder.c_str(), ".smp", names), 3);
    const char* const listed[] = {"2 Pads.Smp", "2 Pads b.smp", "10 Bass.SMP"};
    const char* const stems[] = {"2 Pads", "2 Pads b", "10 Bass"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(names[i].c(), listed[i]);
        EXPECT_STREQ(bankFileStem(names[i]).c(), stems[i]);
    }
}

} // namespace
