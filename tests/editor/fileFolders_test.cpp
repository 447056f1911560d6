// The file dialogs of one kind (pattern, lane, Scala scale, drum slot) start in the folder its
// loads and saves used last, whichever way the last file went.
#include "instrument/state/tuningScale.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr int drumChannel = 9; // a drum channel in the default program

// A folder as the dialogs are given it, with or without its last slash.
std::string withoutSlash(std::string folder) {
    // Only a trailing slash is dropped, and only when there is more than one character, so "/a/b/"
    // compares equal to "/a/b" while a lone "/" stays as it is.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// For each kind, a file is saved into one folder, copied, and loaded from a second folder; then
// each dialog must open where the other operation of that kind last went.
TEST_F(EditorTest, LoadsAndSavesOfAKindStartInTheFolderEitherUsedLast) {
    struct Kind {
        const char* name;
        const char* extension;
        std::function<void()> load, save;
    };
    Ondrix_Editor& editor = ed.editor();
    // The chooser's menu answer is set before the action runs, so the popup that the action opens
    // picks that item.
    const auto menuItem = [&](unsigned long long id, const std::function<void()>& open) {
        ed.chooser.chooseId(static_cast<int64_t>(id));
        open();
    };
    const Kind kinds[] = {
        {"pattern", "ptn", [&] { menuItem(1, [&] { editor.seqLoad(); }); }, [&] { editor.seqSave(); }},
        {"lane", "lan", [&] { menuItem(1, [&] { editor.seqLaneLoad(2); }); }, [&] { editor.seqLaneSave(2); }},
        {"Scala scale", "scl",
         [&] { menuItem(Ondrix_Editor::tuningMenuLoad, [&] { editor.tuningScaleMenu(); }); },
         [&] { menuItem(Ondrix_Editor::tuningMenuSave, [&] { editor.tuningScaleMenu(); }); }},
        {"drum slot", "pds",
         [&] { menuItem(Ondrix_Editor::drumSlotMenuLoad, [&] { editor.drumSlotMenu(nullptr, 4); }); },
         [&] { menuItem(Ondrix_Editor::drumSlotMenuSave, [&] { editor.drumSlotMenu(nullptr, 4); }); }},
    };
    ed.engine().setTuningScale(numTuningPresets); // a user scale: its load item is enabled
    editor.setCurChan(drumChannel);
    ed.settle();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string saved = ed.folder().file(std::string(kind.name) + "/saved");
        const std::string loaded = ed.folder().file(std::string(kind.name) + "/loaded");
        std::filesystem::create_directories(saved);
        std::filesystem::create_directories(loaded);
        const std::string file = std::string("/one.") + kind.extension;

        ed.chooser.answerDialog(saved + file);
        kind.save();
        ASSERT_TRUE(std::filesystem::exists(saved + file));
        // The copy gives the load a real file in a different folder, so the two folders can be
        // told apart.
        std::filesystem::copy_file(saved + file, loaded + file);
        ed.chooser.answerDialog(loaded + file);
        kind.load();
        // The count is taken after the first save and load, so the later check covers only the
        // cancelled save and the second load.
        const std::size_t dialogs = ed.chooser.dialogs().size();
        ASSERT_GE(dialogs, 2u);
        EXPECT_EQ(ed.chooser.dialogs().back().kind, OsFileDialogRequest::Kind::open);
        EXPECT_EQ(withoutSlash(ed.chooser.dialogs().back().initialFolder), saved)
            << "the load starts where the save went";

        // After the cancelled save, the second load still starts in the loaded folder, which shows
        // that cancelling does not move the remembered folder.
        ed.chooser.cancelDialog();
        kind.save();
        EXPECT_EQ(ed.chooser.dialogs().back().kind, OsFileDialogRequest::Kind::save);
        EXPECT_EQ(withoutSlash(ed.chooser.dialogs().back().initialFolder), loaded)
            << "the save starts where the load was";
        kind.load();
        EXPECT_EQ(withoutSlash(ed.chooser.dialogs().back().initialFolder), loaded);
        // Exactly two more dialogs means each call opened one dialog and no more.
        EXPECT_EQ(ed.chooser.dialogs().size(), dialogs + 2);
        // No alerts means none of these saves or loads reported a failure.
        EXPECT_TRUE(ed.alerts.alerts().empty());
    }
}

} // namespace
