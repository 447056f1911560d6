#include "instrument/files/backupFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/kavoTime.h"
#include "framework/files/kavoFile.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

const unsigned long long aprilNinth = kavoTime::time2microsec(kavoTime(2031, 4, 9, 17, 5, 42, 0));

// Opens path for reading, as a bank reader has it open when it finds the damage, and backs it up.
bool backUp(const std::string& path, unsigned long long moment) {
    kavoFile file(path.c_str(), kavoFileBase::kRead);
    return moveFileToBackup(file, moment);
}

TEST(BackupFile, NameCarriesTheLocalDateAndTime) {
    EXPECT_STREQ(backupFileName("/u/120 User 1.usr", aprilNinth).c(),
                 "/u/120 User 1.usr.2031-04-09 17-05-42.bak");
    EXPECT_STREQ(backupFileName("/u/x", kavoTime::time2microsec(kavoTime(2030, 12, 31, 23, 59, 59, 999))).c(),
                 "/u/x.2030-12-31 23-59-59.bak");
}

TEST(BackupFile, SecondBackupInTheSameSecondReplacesTheFirst) {
    tTempFolder temp;
    const std::string path = temp.file("120 User 1.usr");
    const std::string backup = temp.file("120 User 1.usr.2031-04-09 17-05-42.bak");
    spill(path, "first damage");
    ASSERT_TRUE(backUp(path, aprilNinth));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(slurp(backup), "first damage");

    spill(path, "second damage");
    ASSERT_TRUE(backUp(path, aprilNinth + 400000));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(slurp(backup), "second damage");
}

TEST(BackupFile, FailedMoveLeavesTheFileInPlace) {
    tTempFolder temp;
    const std::string path = temp.file("121 User 2.usr");
    spill(path, "damaged bank");
    // A folder of the backup's name can be neither deleted as a file nor replaced by one.
    fs::create_directory(temp.file("121 User 2.usr.2031-04-09 17-05-42.bak"));
    EXPECT_FALSE(backUp(path, aprilNinth));
    EXPECT_EQ(slurp(path), "damaged bank");
}

TEST(BackupFile, FailedMoveKeepsAnEarlierBackup) {
    tTempFolder temp;
    const std::string path = temp.file("122 User 3.usr");
    const std::string backup = temp.file("122 User 3.usr.2031-04-09 17-05-42.bak");
    spill(backup, "earlier damage");
    spill(path, "later damage");
    kavoFile file(path.c_str(), kavoFileBase::kRead);
    // The file has gone from the disk since it was found damaged: there is nothing to move.
    fs::remove(path);
    EXPECT_FALSE(moveFileToBackup(file, aprilNinth));
    EXPECT_EQ(slurp(backup), "earlier damage");
}

} // namespace
