// The string constants are used by static initialisers of other units, which may run before the
// unit that defines the constants has been initialised. These objects are built during static
// initialisation of this unit, in whatever order the linker chose.
#include "framework/core/kavoStr.h"

#include <gtest/gtest.h>

namespace {

const kavoStr earlyEmpty(kavoEmptyStr());
const kavoStr earlySlash(kavoStr_slash());
const kavoStr earlyJoined = kavoStr(L"folder") + kavoStr_slash().w()[0] + kavoEmptyStr();

TEST(StringConstants, UsableFromStaticInitialisersOfOtherUnits) {
    EXPECT_EQ(earlyEmpty.len(), 0);
    EXPECT_STREQ(earlyEmpty.c(), "");
    EXPECT_STREQ(earlySlash.w(), L"/:");
    EXPECT_STREQ(earlyJoined.c(), "folder/");
}

TEST(StringConstants, ContentsAndLengths) {
    EXPECT_STREQ(kavoEmptyStr().c(), "");
    EXPECT_TRUE(kavoEmptyStr().isEmpty());
    EXPECT_STREQ(kavoStr_slash().c(), "/:");
    EXPECT_EQ(kavoStr_slash().wlen(), kavoStr_slashLen);
    EXPECT_EQ(kavoStr_token().wlen(), kavoStr_tokenLen);
    EXPECT_EQ(&kavoEmptyStr(), &kavoEmptyStr()) << "one object, built once";
    const kavoStr copy(kavoEmptyStr());
    EXPECT_EQ(copy.len(), 0);
    EXPECT_STREQ(copy.c(), "");
}

} // namespace
