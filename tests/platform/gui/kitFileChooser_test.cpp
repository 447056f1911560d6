#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/kitFileChooser.h"
#include "platform/gui/kitMessageBox.h"
#include "platform/os/osClipboard.h"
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

// A key event from a virtual key and a modifier, made the way the dialog's window sends it.
VstKeyCode key(uint8_t virt, uint8_t modifier = 0) {
    return dialogKey(virt, modifier);
}

// Presses and releases at the rectangle's middle. Passing clicks 2 makes the press a double click,
// so a preceding single click is needed as well.
void click(KitFileChooser& chooser, const CRect& where, int clicks = 1) {
    chooser.onPress(middleOf(where), clicks);
    chooser.onRelease(middleOf(where));
}

// Folders get a trailing "/" so that the expected lists tell folders from files.
std::vector<std::string> namesOf(const KitFileChooser& chooser) {
    std::vector<std::string> names;
    for (const KitFileChooser::Entry& entry : chooser.entries())
        names.push_back(entry.folder ? entry.name + "/" : entry.name);
    return names;
}

// Draws the chooser once, as its window does: the fields lay out their text for the mouse.
void drawOnce(KitFileChooser& chooser) {
    // A throwaway bitmap of the chooser's size. The context's scope closes before the bitmap is
    // forgotten, so drawing is done before the pixels go.
    IPlatformBitmap* pixels = IPlatformBitmap::create(int(chooser.size().x), int(chooser.size().y));
    ASSERT_NE(pixels, nullptr);
    {
        CDrawContext context(pixels, 1.0);
        chooser.draw(context);
    }
    pixels->forget();
}

// One input as the dialog's window gives it: a key, or typed text. A printable key comes as both,
// the key first (its character in lower case) and then its text.
struct Input {
    // An Input with empty text is a key, otherwise it is text; one Input never carries both.
    VstKeyCode key{};
    std::string text;
};

Input press(uint8_t virt, uint8_t modifier = 0) {
    return {key(virt, modifier), ""};
}

// Control shortcuts are given by their character with MODIFIER_CONTROL and no virtual key.
Input control(char letter) {
    VstKeyCode code{};
    code.character = letter;
    code.modifier = MODIFIER_CONTROL;
    return {code, ""};
}

Input text(const std::string& typed) {
    return {VstKeyCode{}, typed};
}

// Empty text sends onKey and anything else sends onText, so text("") would arrive as an empty key.
void give(KitFileChooser& chooser, const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
        if (input.text.empty())
            chooser.onKey(input.key);
        else
            chooser.onText(input.text);
    }
}

// Reads the whole file; a missing file gives an empty string.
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
        // Each file holds "old " and its own name, so a test can see that choosing a path never
        // rewrote it.
        for (const char* name : {"Song.PTN", "beat.ptn", "notes.txt", ".hidden.ptn", "Zwölf Töne.ptn"})
            std::ofstream(root() + "/" + name) << "old " << name;
        // The Home button goes to HOME, so it leads to root()/alpha.
        environment.set("HOME", root() + "/alpha");
    }
    std::string root() const { return folder.file("patterns"); }

    // The request offers a single type, "ptn"; only an open request adds the all-files type, so a
    // save has just one type.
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

// Folders come first, then files, each sorted without regard to case ("beat" before "Song"). The
// extension matches in any case (Song.PTN), while notes.txt and the hidden file are left out. The
// type button switches between type 0 and type 1, which adds notes.txt for 6 entries.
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
    // Typing selects the first entry starting with the letters typed: "z" finds Zwölf Töne.ptn.
    // The "z" typed before does not carry into the "bea" search.
    chooser.onText("z");
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "Zwölf Töne.ptn");
    chooser.onText("b");
    chooser.onText("e");
    chooser.onText("a");
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "beat.ptn") << "\"bea\", not \"zbea\"";
    // Up from beat.ptn (entry 2) selects Bänke und Lieder (entry 1), and Return opens it.
    chooser.onKey(key(VKEY_UP));
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_EQ(chooser.folder(), root() + "/Bänke und Lieder");
    // Backspace goes to the parent folder and selects the folder just left.
    chooser.onKey(key(VKEY_BACK));
    EXPECT_EQ(chooser.folder(), root());
    EXPECT_EQ(chooser.entries()[std::size_t(chooser.selected())].name, "Bänke und Lieder")
        << "the folder just left is selected";
    // Up from root() reaches the temporary folder that holds it.
    click(chooser, chooser.upButton());
    EXPECT_EQ(chooser.folder(), folder.path());
    click(chooser, chooser.homeButton());
    EXPECT_EQ(chooser.folder(), root() + "/alpha");
    EXPECT_FALSE(chooser.finished());
}

TEST_F(KitFileChooserTest, OpenChoosesByDoubleClickOrEnterAndEscapeCancels) {
    KitFileChooser byClick(request(OsFileDialogRequest::Kind::open));
    // Row 4 is the fifth entry, Zwölf Töne.ptn. A single click only selects it; the double click
    // chooses it.
    click(byClick, byClick.rowRect(4), 1);
    EXPECT_FALSE(byClick.finished());
    click(byClick, byClick.rowRect(4), 2);
    ASSERT_TRUE(byClick.finished());
    EXPECT_EQ(byClick.chosen(), root() + "/Zwölf Töne.ptn");

    KitFileChooser byKeys(request(OsFileDialogRequest::Kind::open));
    // Page Down from the first entry stops at the last one, which Return then chooses.
    byKeys.onKey(key(VKEY_PAGEDOWN));
    byKeys.onKey(key(VKEY_RETURN));
    EXPECT_EQ(byKeys.chosen(), root() + "/Zwölf Töne.ptn") << "Page Down stops at the last entry";

    KitFileChooser cancelled(request(OsFileDialogRequest::Kind::open));
    // Escape finishes the chooser with an empty choice.
    cancelled.onKey(key(VKEY_ESCAPE));
    EXPECT_TRUE(cancelled.finished());
    EXPECT_EQ(cancelled.chosen(), "");
}

TEST_F(KitFileChooserTest, SavingAsksBeforeReplacingAndAttachesTheExtension) {
    std::vector<std::string> asked;
    // The buttons are asked as YES then NO, so NO is the second button.
    int answer = kOsAlertFirstButton + 1; // "NO"
    const auto ask = [&](const OsAlertRequest& question) {
        asked.push_back(question.informative);
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"YES", "NO"}));
        return answer;
    };
    // A save starts with the focus in the Name field, holding the default name "beat".
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat"), ask);
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::name);
    // Return adds .ptn, finds that beat.ptn exists, and asks one question naming that file.
    chooser.onKey(key(VKEY_RETURN));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("beat.ptn"), std::string::npos) << asked[0];
    EXPECT_FALSE(chooser.finished()) << "answered NO: the chooser stays";
    EXPECT_EQ(contentOf(root() + "/beat.ptn"), "old beat.ptn") << "the file untouched";
    // With YES, the confirm button finishes the chooser with the existing path. Choosing never
    // writes the file.
    answer = kOsAlertFirstButton;
    click(chooser, chooser.confirmButton());
    ASSERT_TRUE(chooser.finished());
    EXPECT_EQ(chooser.chosen(), root() + "/beat.ptn");

    // A new name with spaces and letters beyond ASCII: nothing to ask.
    asked.clear();
    KitFileChooser fresh(request(OsFileDialogRequest::Kind::save, ""), ask);
    // Backspace removes the last "n" of "aus Köln" and the next text puts it back. No file of that
    // name exists, so nothing is asked.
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
    // The question opens with focus on NO: Return and Enter answer NO, and Shift+Tab moves the
    // focus back to YES. Escape and closing the window cancel. Only YES finishes the chooser, and
    // the file is untouched either way.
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
        // Runs a real KitMessageBox on the question, plays the case's input into it and returns
        // its answer.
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
    // The inner folder gets one pattern, which is listed before the folder is removed.
    std::ofstream(inner + "/one.ptn") << "1";
    OsFileDialogRequest made = request(OsFileDialogRequest::Kind::open);
    made.initialFolder = inner;
    KitFileChooser chooser(made);
    ASSERT_EQ(namesOf(chooser), std::vector<std::string>{"one.ptn"});
    fs::remove_all(inner);
    // Return on the stale entry rereads the folder: the file is not chosen, the folder reads as
    // unreadable and the list becomes empty.
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_FALSE(chooser.finished()) << "a file that went is not chosen";
    EXPECT_TRUE(chooser.folderUnreadable());
    EXPECT_TRUE(chooser.entries().empty());
    // Down and Return on the empty list leave the folder as it is, and Backspace still leads up to
    // root(), which reads again.
    chooser.onKey(key(VKEY_DOWN));
    chooser.onKey(key(VKEY_RETURN));
    chooser.onKey(key(VKEY_BACK));
    EXPECT_EQ(chooser.folder(), root());
    EXPECT_FALSE(chooser.folderUnreadable());
}

TEST_F(KitFileChooserTest, TheTypedPathOpensItsFolder) {
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::open));
    // In an open chooser one Shift+Tab moves the focus from the list to the Folder field.
    chooser.onKey(key(VKEY_TAB, MODIFIER_SHIFT));
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::path);
    chooser.onKey(key(VKEY_END));
    // Nine Backspaces from the end remove "/patterns", nine characters, leaving the temporary
    // folder. The typed "/patterns/alpha" then gives root()/alpha.
    for (int i = 0; i < 9; ++i)
        chooser.onKey(key(VKEY_BACK)); // "/patterns"
    chooser.onText("/patterns/alpha");
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_EQ(chooser.folder(), root() + "/alpha");
    // Opening a folder from the field gives the focus back to the list.
    EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::list);
}

// The Folder and Name fields edit as every text field of the kit.
TEST_F(KitFileChooserTest, TheFieldsEditByKeysAsEveryTextField) {
    enum class Field { name, path };
    struct Case {
        const char* what;
        Field field;
        std::vector<Input> inputs;
        std::string after;
        const char* clipboard = nullptr;
    };
    const std::string start = root();
    // Each case starts a save with "beat.ptn" in the Name field, all of it selected. The key
    // events of printable keys insert nothing, only the text events do, so the second case gives
    // "a " and not "aa  ". For Backspace, End then four Lefts puts the caret after "beat", so the
    // "t" goes; three Shift+Lefts select "ptn" for the cut. "ß" is two bytes and one Backspace
    // removes both. The pasted "x\ny\n" becomes "x y". Control+Left steps to the start of
    // "patterns" and Control+Delete removes those 8 characters.
    const Case cases[] = {
        {"typing replaces the text the field took the focus with", Field::name, {text("song")}, "song"},
        {"a key typed comes once, as its text",
         Field::name,
         {{VstKeyCode{'a', 0, 0}, ""}, text("a"), press(VKEY_SPACE), text(" ")},
         "a "},
        {"Home, then typing inserts at the start", Field::name, {press(VKEY_HOME), text("x")}, "xbeat.ptn"},
        {"Backspace removes before the caret",
         Field::name,
         {press(VKEY_END), press(VKEY_LEFT), press(VKEY_LEFT), press(VKEY_LEFT), press(VKEY_LEFT),
          press(VKEY_BACK)},
         "bea.ptn"},
        {"Delete removes after the caret", Field::name, {press(VKEY_HOME), press(VKEY_DELETE)}, "eat.ptn"},
        {"Shift+Home selects back to the start",
         Field::name,
         {press(VKEY_END), press(VKEY_LEFT), press(VKEY_LEFT), press(VKEY_LEFT), press(VKEY_LEFT),
          press(VKEY_HOME, MODIFIER_SHIFT), text("groove")},
         "groove.ptn"},
        {"Control+A selects all again", Field::name, {press(VKEY_END), control('a'), text("z")}, "z"},
        {"Control+Backspace removes a word",
         Field::name,
         {text("one two"), press(VKEY_BACK, MODIFIER_CONTROL)},
         "one "},
        {"copy, then paste at the end",
         Field::name,
         {control('c'), press(VKEY_END), control('v')},
         "beat.ptnbeat.ptn"},
        {"cut, then paste at the start",
         Field::name,
         {press(VKEY_END), press(VKEY_LEFT, MODIFIER_SHIFT), press(VKEY_LEFT, MODIFIER_SHIFT),
          press(VKEY_LEFT, MODIFIER_SHIFT), control('x'), press(VKEY_HOME), control('v')},
         "ptnbeat."},
        {"a paste replaces the selection as one line", Field::name, {control('v')}, "x y", "x\ny\n"},
        {"one Backspace removes a two-byte character", Field::name, {text("Grüß"), press(VKEY_BACK)}, "Grü"},
        {"the Folder field: typing replaces it", Field::path, {text("/tmp")}, "/tmp"},
        {"the Folder field: End, then typing appends",
         Field::path,
         {press(VKEY_END), text("/alpha")},
         start + "/alpha"},
        {"the Folder field: Control+Left steps back by a word",
         Field::path,
         {press(VKEY_END), press(VKEY_LEFT, MODIFIER_CONTROL), press(VKEY_DELETE, MODIFIER_CONTROL),
          text("beats")},
         start.substr(0, start.size() - 8) + "beats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clipboard is emptied before each case so no case pastes what an earlier one copied,
        // and emptied again at the end for later tests.
        osClipboardWrite({});
        if (c.clipboard)
            osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, c.clipboard}}}});
        KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat.ptn"),
                               [](const OsAlertRequest&) {
                                   ADD_FAILURE() << "nothing is saved";
                                   return kOsAlertNoAnswer;
                               });
        if (c.field == Field::path) {
            // Two Shift+Tabs back from the Name field reach the Folder field.
            chooser.onKey(key(VKEY_TAB, MODIFIER_SHIFT));
            chooser.onKey(key(VKEY_TAB, MODIFIER_SHIFT));
            ASSERT_EQ(chooser.focus(), KitFileChooser::Focus::path);
        }
        give(chooser, c.inputs);
        EXPECT_EQ(c.field == Field::path ? chooser.path() : chooser.name(), c.after);
        EXPECT_FALSE(chooser.finished());
    }
    osClipboardWrite({});
}

// A click gives a field the focus with its text selected; a double click selects a word, a drag
// selects what it passes.
TEST_F(KitFileChooserTest, TheMouseSelectsInTheFields) {
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "alpha beta.ptn"));
    // Tab moves the focus away to the Type button, so the click below must be what gives the focus
    // back to the name.
    chooser.onKey(key(VKEY_TAB)); // to the Type button
    drawOnce(chooser);
    const CRect box = chooser.nameBox();
    // 12 pixels into the box lies within "alpha" once the field has laid out its text.
    const CPoint inAlpha(box.left + 12, middleOf(box).y);
    click(chooser, box);
    ASSERT_EQ(chooser.focus(), KitFileChooser::Focus::name);
    chooser.onText("x");
    EXPECT_EQ(chooser.name(), "x") << "the click selected the whole name";

    KitFileChooser words(request(OsFileDialogRequest::Kind::save, "alpha beta.ptn"));
    drawOnce(words);
    words.onPress(inAlpha, 1);
    words.onRelease(inAlpha);
    // The second press with clicks 2 is the double click that selects the word under it.
    words.onPress(inAlpha, 2);
    words.onRelease(inAlpha);
    words.onText("gamma");
    EXPECT_EQ(words.name(), "gamma beta.ptn") << "the double click selected the word";

    KitFileChooser dragged(request(OsFileDialogRequest::Kind::save, "alpha beta.ptn"));
    drawOnce(dragged);
    // The drag runs from 5 pixels inside the left end to 5 pixels inside the right end, across the
    // whole name.
    dragged.onPress(CPoint(box.left + 5, inAlpha.y), 1);
    dragged.onDrag(CPoint(box.right - 5, inAlpha.y));
    dragged.onRelease(CPoint(box.right - 5, inAlpha.y));
    dragged.onText("z");
    EXPECT_EQ(dragged.name(), "z") << "the drag selected it all";
}

// A name typed after the list filled the Name field replaces the fill-in, and a save gives the
// name the type's extension unless it ends in it, so that the file shows in the list afterwards.
TEST_F(KitFileChooserTest, ATypedNameReplacesTheFillInAndGetsTheExtension) {
    struct Case {
        std::string typed;
        std::string saved;
    } const cases[] = {
        {"three steps", "three steps.ptn"},
        {"my groove.v2", "my groove.v2.ptn"},
        {"Loud.PTN", "Loud.PTN"},
        {"Zwölf Töne.ptn", "Zwölf Töne.ptn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KitFileChooser chooser(request(OsFileDialogRequest::Kind::save),
                               [](const OsAlertRequest&) { return kOsAlertFirstButton; });
        // Row 2 is beat.ptn; clicking it in a save fills the Name field.
        click(chooser, chooser.rowRect(2)); // beat.ptn
        ASSERT_EQ(chooser.name(), "beat.ptn");
        // Clicking the field selects its whole text, so the typed name replaces the fill-in.
        click(chooser, chooser.nameBox());
        chooser.onText(c.typed);
        chooser.onKey(key(VKEY_RETURN));
        ASSERT_TRUE(chooser.finished());
        // .ptn is added unless the name already ends in it, in any case: "Loud.PTN" stays, while
        // "my groove.v2" gains ".ptn".
        EXPECT_EQ(chooser.chosen(), root() + "/" + c.saved);
        std::ofstream(chooser.chosen()) << "new";
        KitFileChooser after(request(OsFileDialogRequest::Kind::open));
        const std::vector<std::string> names = namesOf(after);
        EXPECT_NE(std::find(names.begin(), names.end(), c.saved), names.end())
            << "the written file is listed";
    }
}

// A folder typed that is no readable folder is said so under the field; a save goes only into
// the folder the chooser shows.
TEST_F(KitFileChooserTest, AMistypedFolderIsSaidAndNothingIsSavedElsewhere) {
    // A file named like a pattern inside alpha, for the cases that type a file's path.
    std::ofstream(root() + "/alpha/keep.ptn") << "a file, no folder";
    struct Case {
        const char* what;
        std::string typed;
        bool returnInFolder; // else Tab on to the Name field and Return there
        std::string chosen;  // empty: the chooser stays open and says why
    };
    const Case cases[] = {
        {"Return on a folder that is not there", root() + "/nowhere", true, ""},
        {"Return on a file", root() + "/alpha/keep.ptn", true, ""},
        {"Save after typing a folder that is not there", root() + "/nowhere", false, ""},
        {"Save after typing a file's path", root() + "/alpha/keep.ptn", false, ""},
        {"Save after typing a folder that is there", root() + "/alpha", false, root() + "/alpha/beat.ptn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat"),
                               [](const OsAlertRequest&) { return kOsAlertFirstButton; });
        // Clicking the Folder field selects root(), so the typed path replaces it.
        click(chooser, chooser.pathBox());
        ASSERT_EQ(chooser.focus(), KitFileChooser::Focus::path);
        chooser.onText(c.typed);
        if (c.returnInFolder) {
            chooser.onKey(key(VKEY_RETURN));
        } else {
            // Two Tabs from the Folder field reach the Name field.
            chooser.onKey(key(VKEY_TAB));
            chooser.onKey(key(VKEY_TAB));
            ASSERT_EQ(chooser.focus(), KitFileChooser::Focus::name);
            chooser.onKey(key(VKEY_RETURN));
        }
        EXPECT_EQ(chooser.chosen(), c.chosen);
        EXPECT_EQ(chooser.finished(), !c.chosen.empty());
        if (c.chosen.empty()) {
            // On failure the shown folder stays root(), the notice explains why, and the focus
            // goes back to the Folder field.
            EXPECT_EQ(chooser.folder(), root()) << "the folder shown stays";
            EXPECT_EQ(chooser.notice(), "This is no folder that can be read.");
            EXPECT_EQ(chooser.focus(), KitFileChooser::Focus::path);
        }
    }
    KitFileChooser chooser(request(OsFileDialogRequest::Kind::save, "beat"));
    click(chooser, chooser.pathBox());
    chooser.onText(root() + "/nowhere");
    chooser.onKey(key(VKEY_RETURN));
    // The Control+A key selects the bad path, so the next text replaces it.
    chooser.onKey(control('a').key);
    chooser.onText(root() + "/alpha");
    chooser.onKey(key(VKEY_RETURN));
    EXPECT_EQ(chooser.folder(), root() + "/alpha");
    EXPECT_EQ(chooser.notice(), "") << "a folder entered clears what was said";
}

// More rows than fit: a scroll bar at the list's right edge pages and drags through them.
TEST_F(KitFileChooserTest, AListThatOverflowsScrollsByItsBar) {
    // 30 patterns in alpha, named with two-digit numbers so their order is fixed.
    for (int i = 0; i < 30; ++i)
        std::ofstream(root() + "/alpha/take " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ptn")
            << i;
    KitFileChooser few(request(OsFileDialogRequest::Kind::open));
    EXPECT_TRUE(few.scrollBar().isEmpty()) << "every row fits";

    OsFileDialogRequest made = request(OsFileDialogRequest::Kind::open);
    made.initialFolder = root() + "/alpha";
    KitFileChooser chooser(made);
    const CRect bar = chooser.scrollBar();
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_LE(chooser.rowRect(0).right, bar.left) << "the rows leave the bar free";
    // rows is how many whole rows fit: the bar's height over the distance between two rows.
    const int rows = int((bar.bottom - bar.top) / (chooser.rowRect(1).top - chooser.rowRect(0).top));

    // A press low in the bar pages down; the selection stays.
    const CPoint low(middleOf(bar).x, bar.bottom - 3);
    chooser.onPress(low, 1);
    chooser.onRelease(low);
    // A page moves the first shown row to rows − 1, and the selection stays on entry 0.
    EXPECT_EQ(chooser.firstShown(), rows - 1);
    EXPECT_EQ(chooser.selected(), 0);
    // The thumb dragged to the bottom shows the last rows.
    const int before = chooser.firstShown();
    ASSERT_GT(before, 0);
    const CPoint grip = middleOf(chooser.scrollThumb());
    // The thumb's centre lies below the point marking the old first row's share of 30, so the
    // thumb moved with the page.
    EXPECT_GT(grip.y, bar.top + (bar.bottom - bar.top) * before / 30.0) << "the thumb moved down";
    chooser.onPress(grip, 1);
    // Dragging 40 pixels past the bar's bottom stops at the last full page, 30 − rows.
    chooser.onDrag(CPoint(grip.x, bar.bottom + 40));
    chooser.onRelease(CPoint(grip.x, bar.bottom + 40));
    EXPECT_EQ(chooser.firstShown(), 30 - rows);

    // Drawn: the thumb shows in the bar.
    IPlatformBitmap* pixels = IPlatformBitmap::create(int(chooser.size().x), int(chooser.size().y));
    ASSERT_NE(pixels, nullptr);
    {
        CDrawContext context(pixels, 1.0);
        chooser.draw(context);
    }
    // 8 pixels above the bar's bottom is on the thumb after the drag, and 8 pixels below its top
    // is on the track.
    const CColor thumbPixel = pixels->getPixel(int(middleOf(bar).x), int(bar.bottom - 8));
    const CColor trackPixel = pixels->getPixel(int(middleOf(bar).x), int(bar.top + 8));
    EXPECT_LT(thumbPixel.red, trackPixel.red) << "the thumb is darker than the track";
    EXPECT_LT(trackPixel.red, 250) << "the track is no list background";
    pixels->forget();
}

} // namespace
