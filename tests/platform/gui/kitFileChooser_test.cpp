#include "platform/gui/kitFileChooser.h"
#include "platform/gui/kitMessageBox.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/tempFolder.h"

#include "tests/platform/gui/dialogInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
namespace fs = std::filesystem;

VstKeyCode key(uint8_t virt, uint8_t modifier = 0) {
    return dialogKey(virt, modifier);
}

void click(KitFileChooser& chooser, const CRect& where, int clicks = 1) {
    chooser.onPress(middleOf(where), clicks);
    chooser.onRelease(middleOf(where));
}

std::vector<std::string> namesOf(const KitFileChooser& chooser) {
    std::vector<std::string> names;
    for (const KitFileChooser::Entry& entry : chooser.entries())
        names.push_back(entry.folder ? entry.name + "/" : entry.name);
    return names;
}

std::string contentOf(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A folder of patterns with a subfolder, a hidden file and files of other types.
class KitFileChooserTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root() + "/Bänke und Lieder");
        fs::create_directories(root() + "/alpha");
        for (const char* name : {"Song.PTN", "beat.ptn", "notes.txt", ".hidden.ptn", "Zwölf Töne.ptn"})
            std::ofstream(root() + "/" + name) << "old " << name;
        environment.set("HOME", root() + "/alpha");
    }
    std::string root() const { return folder.file("patterns"); }

    OsFileDialogRequest request(OsFileDialogRequest::Kind kind, const std::string& name = "") const {
        OsFileDialogRequest made;
        made.kind = kind;
        made.title = "Export Sequencer Pattern";
        made.initialFolder = root();
        made.defaultName = name;
        made.types = {{"Sequencer Pattern", "ptn"}};
        made.allFilesType = kind == OsFileDialogRequest::Kind::open;
        return made;
    }

    tTempFolder folder;
    tFakeEnvironment environment;
};

TEST_F(KitFileChooserTest, ListsFoldersThenFilesOfTheTypeAndAllFilesOnRequest) {
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::open));
    EXPECT_EQ(chooser.folder(), root());
    EXPECT_EQ(namesOf(chooser), (std::vector<std::string>{"alpha/", "Bänke und Lieder/", "beat.ptn",
                                                          "Song.PTN", "Zwölf Töne.ptn"}));
    click(chooser, chooser.typeButton());
    EXPECT_EQ(chooser.type(), 1u) << "all files";
    EXPECT_EQ(namesOf(chooser).size(), 6u) << "notes.txt too, never the hidden file";
    click(chooser, chooser.typeButton());
    EXPECT_EQ(chooser.type(), 0u);
}

TEST_F(KitFileChooserTest, UpHomeBackspaceAndTypingFindTheirWay) {
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::open));
    chooser.onText("z");
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "Zwölf Töne.ptn");
    chooser.onText("b");
    chooser.onText("e");
    chooser.onText("a");
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "beat.ptn") << "\"bea\", not \"zbea\"";
    chooser.onKey(key(VKEY_UP));
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_EQ(chooser.folder(), root() + "/Bänke und Lieder");
    chooser.onKey(key(VKEY_BACK));
    EXPECT_EQ(chooser.folder(), root());
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "Bänke und Lieder")
        << "the folder just left is selected";
    click(chooser, chooser.upButton());
    EXPECT_EQ(chooser.folder(), folder.path());
    click(chooser, chooser.homeButton());
    EXPECT_EQ(chooser.folder(), root() + "/alpha");
    EXPECT_FALSE(chooser.finished());
}

TEST_F(KitFileChooserTest, OpenChoosesByDoubleClickOrEnterAndEscapeCancels) {
    KitFileChooser byClick(request(OsFileDialogRequest::Kind::open));
    click(byClick, byClick.rowRect(4), 1);
    EXPECT_FALSE(byClick.finished());
    click(byClick, byClick.rowRect(4), 2);
    ASSERT_TRUE(byClick.finished());
    EXPECT_EQ(byClick.chosen(), root() + "/Zwölf Töne.ptn");

    KitFileChooser byKeys(request(OsFileDialogRequest::Kind::open));
    byKeys.onKey(key(VKEY_PAGEDOWN));
    byKeys.onKey(key(VKEY_RETURN));
    EXPECT_EQ(byKeys.chosen(), root() + "/Zwölf Töne.ptn") << "Page Down stops at the last entry";

    KitFileChooser cancelled(request(OsFileDialogRequest::Kind::open));
    cancelled.onKey(key(VKEY_ESCAPE));
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(cancelled.chosen(), "");
}

TEST_F(KitFileChooserTest, SavingAsksBeforeReplacingAndAttachesTheExtension) {
    std::vector<std::string> asked;
    int answer = kOsAlertFirstButton + 1; // "NO"
    const auto ask = [&](const OsAlertRequest& question) {
        asked.push_back(question.informative);
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"YES", "NO"}));
        return answer;
    };
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat"), ask);
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::name);
    chooser.onKey(key(VKEY_RETURN));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("beat.ptn"), std::string::npos) << asked[0];
    EXPECT_FALSE(chooser.finished()) << "answered NO: the chooser stays";
    EXPECT_EQ(contentOf(root() + "/beat.ptn"), "old beat.ptn") << "the file untouched";
    answer = kOsAlertFirstButton;
    click(chooser, chooser.confirmButton());
    ASSERT_TRUE(chooser.finished());
    EXPECT_EQ(chooser.chosen(), root() + "/beat.ptn");

    // A new name with spaces and letters beyond ASCII: nothing to ask.
    asked.clear();
    KitFileChooser fresh(request(OsFileDialogRequest::Kind::save, ""), ask);
    fresh.onText("Grüße ");
    fresh.onText("aus Köln");
    fresh.onKey(key(VKEY_BACK));
    fresh.onText("n");
    fresh.onKey(key(VKEY_RETURN));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(fresh.chosen(), root() + "/Grüße aus Köln.ptn");
}

// The replace question shown in the kit's own box, answered by keys and clicks as the user would.
TEST_F(KitFileChooserTest, TheReplaceQuestionAnswersNoToReturnAndReplacesOnlyOnYes) {
    struct Case {
        const char* what;
        std::function<void(KitMessageBox&)> input;
        bool replaced;
    } const cases[] = {
        {"Return takes the default, NO", [](KitMessageBox& box) { box.onKey(key(VKEY_RETURN)); }, false},
        {"Enter takes the default, NO", [](KitMessageBox& box) { box.onKey(key(VKEY_ENTER)); }, false},
        {"Escape cancels", [](KitMessageBox& box) { box.onKey(key(VKEY_ESCAPE)); }, false},
        {"the window closed cancels", [](KitMessageBox& box) { box.cancel(); }, false},
        {"a click on YES replaces",
         [](KitMessageBox& box) {
             box.onPress(middleOf(box.buttonRect(0)), 1);
             box.onRelease(middleOf(box.buttonRect(0)));
         },
         true},
        {"Shift+Tab to YES, Return replaces",
         [](KitMessageBox& box) {
             box.onKey(key(VKEY_TAB, MODIFIER_SHIFT));
             box.onKey(key(VKEY_RETURN));
         },
         true},
    };
    for (const Case& c : cases) {
        const auto ask = [&](const OsAlertRequest& question) {
            KitMessageBox box(question);
            c.input(box);
            EXPECT_TRUE(box.finished()) << c.what;
            return box.answer();
        };
        KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat"), ask);
        chooser.onKey(key(VKEY_RETURN));
        EXPECT_EQ(chooser.finished(), c.replaced) << c.what;
        EXPECT_EQ(chooser.chosen(), c.replaced ? root() + "/beat.ptn" : "") << c.what;
        EXPECT_EQ(contentOf(root() + "/beat.ptn"), "old beat.ptn") << c.what;
    }
}

TEST_F(KitFileChooserTest, AFolderThatVanishesLeavesAnEmptyListAndAWayUp) {
    const std::string inner = root() + "/Bänke und Lieder";
    std::ofstream(inner + "/one.ptn") << "1";
    OsFileDialogRequest made = request(OsFileDialogRequest::Kind::open);
    made.initialFolder = inner;
    KitFileChooser chooser(made);
    ASSERT_EQ(namesOf(chooser), std::vector<std::string>{"one.ptn"});
    fs::remove_all(inner);
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_FALSE(chooser.finished()) << "a file that went is not chosen";
    EXPECT_TRUE(chooser.folderUnreadable());
    EXPECT_TRUE(chooser.entries().empty());
    chooser.onKey(key(VKEY_DOWN));
    chooser.onKey(key(VKEY_RETURN));
    chooser.onKey(key(VKEY_BACK));
    EXPECT_EQ(chooser.folder(), root());
    EXPECT_FALSE(chooser.folderUnreadable());
}

TEST_F(KitFileChooserTest, TheTypedPathOpensItsFolder) {
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::open));
    chooser.onKey(key(VKEY_TAB, MODIFIER_SHIFT));
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::path);
    for (int i = 0; i < 9; ++i)
        chooser.onKey(key(VKEY_BACK)); // "/patterns"
    chooser.onText("/patterns/alpha");
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_EQ(chooser.folder(), root() + "/alpha");
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::list);
}

} // namespace
