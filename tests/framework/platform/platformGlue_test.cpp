/*
 * Checks the framework's platform glue against a test environment: standard folder queries,
 * translation of platform key-modifier flags into the framework's bits, and reading text from the
 * process clipboard. Folder queries write into a kavoStr and report success, and they leave the
 * output as it was when they fail. Clipboard tests write items through osClipboardWrite and share
 * one fixture whose TearDown empties the clipboard, so neither cases nor tests see each other's
 * items.
 */
#include "framework/platform/kavoCocoa.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every expected path lies under the temporary folder, and after each query the test also requires
// that path to exist as a directory.
TEST(KavoCocoaPaths, StandardFoldersFollowTheEnvironment) {
    tTempFolder temp;
    struct Case {
        const char* name;
        bool (*query)(kavoStr*);
        std::string path;
    } const cases[] = {
        {"application support", kavoCocoaGetPathUserAppSupport, temp.file("user")},
        {"caches", kavoCocoaGetPathUserCache, temp.file("xdg/cache")},
        {"temporary", kavoCocoaGetPathTemp, temp.file("tmp")},
        {"home", kavoCocoaGetPathHome, temp.file("home")},
    };
    for (const auto& c : cases) {
        kavoStr out;
        EXPECT_TRUE(c.query(&out)) << c.name;
        EXPECT_EQ(std::string(out.c()), c.path) << c.name;
        EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.name;
    }
    kavoStr out("untouched");
    // An unknown folder number fails and must not touch the output.
    EXPECT_FALSE(kavoCocoaGetPath(&out, 99));
    EXPECT_STREQ(out.c(), "untouched");
}

TEST(KavoCocoaPaths, NoFolderLeavesTheOutputAlone) {
    tTempFolder temp;
    // With the fake environment in place, the three queries are expected to fail and leave the
    // output exactly as it was.
    tFakeEnvironment nothingSet;
    kavoStr out("untouched");
    EXPECT_FALSE(kavoCocoaGetPathUserAppSupport(&out));
    EXPECT_FALSE(kavoCocoaGetPathUserCache(&out));
    EXPECT_FALSE(kavoCocoaGetPathHome(&out));
    EXPECT_STREQ(out.c(), "untouched");
}

// Each platform flag maps to its own framework bit and combinations OR together, as 0x10010 for
// shift with caps lock shows; a flag without a mapping contributes nothing.
TEST(KavoCocoaKeyModifiers, PlatformFlagsBecomeTheFrameworkBits) {
    struct Case {
        unsigned platform;
        unsigned bits;
    } const cases[] = {
        {0, 0},
        {kOsModifierShift | kOsModifierCapsLock, 0x10010},
        {kOsModifierShift, 0x10},
        {kOsModifierCommand, 0x20},
        {kOsModifierOption, 0x40},
        {kOsModifierControl, 0x80},
        {kOsModifierCapsLock, 0x10000},
        {kOsModifierShift | kOsModifierCommand | kOsModifierOption | kOsModifierControl, 0xF0},
        {1u << 23, 0}, // a flag the framework does not know (the numeric pad) is dropped
    };
    for (const auto& c : cases) {
        osSetKeyModifierFlags(c.platform);
        EXPECT_EQ(kavoCocoaGetKeyModifiers(), c.bits) << std::hex << c.platform;
    }
    // Resetting the flags keeps later tests from seeing held modifiers.
    osSetKeyModifierFlags(0);
}

// The clipboard is the process's; each test leaves it empty.
class Clipboard : public ::testing::Test {
protected:
    void TearDown() override { osClipboardWrite({}); }
};

OsClipboardItem item(std::vector<OsClipboardFlavor> flavors) {
    return OsClipboardItem{std::move(flavors)};
}

TEST_F(Clipboard, TheFirstItemWithTextWins) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e";
    struct Case {
        const char* name;
        std::vector<OsClipboardItem> items;
        bool found;
        std::string text;
    } const cases[] = {
        {"empty clipboard", {}, false, ""},
        {"no item with text", {item({{"public.png", "\x89PNG"}}), item({})}, false, ""},
        {"items without text are skipped",
         {item({{"public.png", "\x89PNG"}}), item({{kOsClipboardTypeUtf8Text, "first"}}),
          item({{kOsClipboardTypeUtf8Text, "second"}})},
         true,
         "first"},
        {"text offered after another type",
         {item({{"public.rtf", "{\\rtf1}"}, {kOsClipboardTypeUtf8Text, text}})},
         true,
         text},
        {"empty text counts",
         {item({{kOsClipboardTypeUtf8Text, ""}}), item({{kOsClipboardTypeUtf8Text, "x"}})},
         true,
         ""},
    };
    for (const auto& c : cases) {
        osClipboardWrite(c.items);
        // Starting from a marker string shows that a failed read leaves the output alone, while a
        // successful one replaces it, even with empty text.
        kavoStr out("untouched");
        EXPECT_EQ(kavoClipboardGetStr(&out), c.found) << c.name;
        EXPECT_STREQ(out.c(), c.found ? c.text.c_str() : "untouched") << c.name;
        // A null output still reports whether text is present.
        EXPECT_EQ(kavoClipboardGetStr(nullptr), c.found) << c.name;
    }
}

TEST_F(Clipboard, TextIsReadAsUtf8) {
    // The UTF-8 bytes must come back through w() as the matching wide string.
    osClipboardWrite({item({{kOsClipboardTypeUtf8Text, "\xE2\x99\xAA 1"}})});
    kavoStr out;
    ASSERT_TRUE(kavoClipboardGetStr(&out));
    EXPECT_STREQ(out.w(), L"\u266A 1");
}

} // namespace
