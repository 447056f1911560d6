/*
 * Checks how kavoFileSelect builds a file-dialog request and turns the answer into a path, and how
 * kavoFileExecute hands a target to the launcher. Each test installs its own dialog or launcher
 * callback through osSetFileDialog or osSetLauncher and restores the one before, so no real dialog
 * or program is reached. Dialog records the last request and answers with fixed paths or a cancel;
 * tChooser and tLauncherRecorder play the same part from the support code.
 */
#include "framework/files/kavoFileUtil.h"
#include "platform/os/osFileDialog.h"
#include "platform/os/osLauncher.h"
#include "tests/support/chooser.h"
#include "tests/support/launcherRecorder.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Registers a dialog that records the request and answers with the given paths (none: cancel).
class Dialog {
public:
    // answer is captured by value, so the callback keeps its own copy of the paths.
    explicit Dialog(std::optional<std::vector<std::string>> answer) {
        previous =
            osSetFileDialog([this, answer](const OsFileDialogRequest& r, std::vector<std::string>* chosen) {
                // Each call overwrites request, so only the last dialog is kept.
                request = r;
                // No answer stands for a cancel: the callback returns false and leaves chosen
                // untouched.
                if (!answer) return false;
                *chosen = *answer;
                return true;
            });
    }
    // Restoring the previous callback keeps dialogs from carrying over into later tests.
    ~Dialog() { osSetFileDialog(previous); }
    std::optional<OsFileDialogRequest> request;

private:
    OsFileDialog previous;
};

TEST(KavoFileSelect, TitleTypesAndDefaultName) {
    const struct {
        bool save;
        const char* subject;
        const char* title;
        OsFileDialogRequest::Kind kind;
        bool allFiles;
    } cases[] = {
        {false, "", "Import Sequencer Pattern", OsFileDialogRequest::Kind::open, true},
        {true, "Ondrix", "Export Ondrix Sequencer Pattern", OsFileDialogRequest::Kind::save, false},
    };
    for (const auto& c : cases) {
        Dialog dialog({{"/chosen.ptn"}});
        kavoStr result("/x/song");
        // The request carries ".ptn" without its dot, and the text the result held before the call
        // becomes the suggested name.
        EXPECT_TRUE(kavoFileSelect(c.save, &result, "/patterns/", ".ptn", "Sequencer Pattern", c.subject));
        ASSERT_TRUE(dialog.request) << c.title;
        const OsFileDialogRequest& r = *dialog.request;
        // An empty subject gives a title built from the description alone, while a subject goes in
        // front of it; only opening adds the all-files type.
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.kind, c.kind) << c.title;
        EXPECT_EQ(r.initialFolder, "/patterns/") << c.title;
        EXPECT_EQ(r.defaultName, "/x/song") << c.title;
        ASSERT_EQ(r.types.size(), 1u) << c.title;
        EXPECT_EQ(r.types[0].description, "Sequencer Pattern") << c.title;
        EXPECT_EQ(r.types[0].extension, "ptn") << c.title;
        EXPECT_EQ(r.allFilesType, c.allFiles) << c.title;
        EXPECT_STREQ(result.c(), "/chosen.ptn") << c.title;
    }
}

TEST(KavoFileSelect, ChosenPathAndExtension) {
    const struct {
        bool save;
        std::optional<std::vector<std::string>> answer;
        bool confirmed;
        const char* result;
    } cases[] = {
        {true, {{"/x/song"}}, true, "/x/song.ptn"},
        {true, {{"/x/song.txt"}}, true, "/x/song.txt"},
        {false, {{"/x/song"}}, true, "/x/song"},
        {false, {{"/x/a.ptn", "/x/b.ptn"}}, true, "/x/a.ptn"},
        {true, std::nullopt, false, "before"},
        {false, {{}}, false, "before"}, // confirmed without a file
    };
    // Saving adds the extension only when the chosen name has none ("/x/song" becomes
    // "/x/song.ptn"); opening keeps the name as chosen; of several files the first is taken; a
    // cancel or an empty list returns false and leaves the result alone.
    for (const auto& c : cases) {
        Dialog dialog(c.answer);
        kavoStr result("before");
        EXPECT_EQ(kavoFileSelect(c.save, &result, "", ".ptn", "Sequencer Pattern", ""), c.confirmed)
            << c.result;
        EXPECT_STREQ(result.c(), c.result);
    }
}

TEST(KavoFileSelect, NoDialogCancels) {
    // An empty callback stands for a platform with no dialog, so the select must fail without
    // touching the result.
    const OsFileDialog previous = osSetFileDialog({});
    kavoStr result("before");
    EXPECT_FALSE(kavoFileSelect(true, &result, "", ".ptn", "Sequencer Pattern", ""));
    EXPECT_STREQ(result.c(), "before");
    osSetFileDialog(previous);
}

TEST(KavoFileSelect, TheChooserAnswersWithAPathOrACancel) {
    tChooser chooser;
    chooser.answerDialog("/x/song");
    kavoStr result("proposed");
    EXPECT_TRUE(kavoFileSelect(true, &result, "/patterns/", ".ptn", "Sequencer Pattern", ""));
    EXPECT_STREQ(result.c(), "/x/song.ptn");
    chooser.cancelDialog();
    EXPECT_FALSE(kavoFileSelect(false, &result, "/patterns/", ".ptn", "Sequencer Pattern", ""));
    // The cancel keeps the path from the earlier answer.
    EXPECT_STREQ(result.c(), "/x/song.ptn");
    const auto dialogs = chooser.dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    // The first dialog suggested the text the result held before that call.
    EXPECT_EQ(dialogs[0].defaultName, "proposed");
    EXPECT_EQ(dialogs[1].title, "Import Sequencer Pattern");
    EXPECT_TRUE(chooser.requests().empty()) << "no menu was asked for";
}

TEST(KavoFileExecute, NoProgramToOpenTheFileWritesOneWarning) {
    tLogLines log;
    const OsLauncher launcherBefore = osSetLauncher([](const OsLaunchRequest& request) {
        // Reporting no program makes the launch fail, and the helper must then write exactly one
        // warning that names the target.
        request.noProgram = true;
        return false;
    });
    EXPECT_FALSE(kavoFileExecute("https://a.b/manual"));
    EXPECT_EQ(log.count("(warning) kavoFileExecute: no program to open https://a.b/manual (xdg-open)\n"), 1);
    osSetLauncher(launcherBefore);
}

TEST(KavoFileExecute, WebAddressesAndFiles) {
    const struct {
        const char* path;
        OsLaunchRequest::Kind kind;
    } cases[] = {
        {"HTTPS://a.b/c", OsLaunchRequest::Kind::url},
        {"http://x", OsLaunchRequest::Kind::url},
        {"Http://x", OsLaunchRequest::Kind::url},
        {"/a/b.pdf", OsLaunchRequest::Kind::file},
        {"httpx://y", OsLaunchRequest::Kind::file},
        {"http:/x", OsLaunchRequest::Kind::file},
        {"/Library/Application Support/Kestrova/Ondrix/Ondrix.pdf", OsLaunchRequest::Kind::file},
    };
    // The scheme check ignores letter case but needs the full prefix with two slashes; anything
    // else, including a path with spaces, is launched as a file, and each target is passed on
    // unchanged.
    tLauncherRecorder launcher;
    for (const auto& c : cases) {
        launcher.clear();
        EXPECT_TRUE(kavoFileExecute(c.path)) << c.path;
        const std::vector<OsLaunchRequest> seen = launcher.requests();
        ASSERT_EQ(seen.size(), 1u) << c.path;
        EXPECT_EQ(seen[0].kind, c.kind) << c.path;
        EXPECT_EQ(seen[0].target, c.path);
    }
    // A launcher that declines makes the call fail.
    launcher.accept(false);
    EXPECT_FALSE(kavoFileExecute("/a/b.pdf"));
    // With no launcher installed, both kinds of target fail; the recorder is put back afterwards.
    const OsLauncher recorder = osSetLauncher({});
    EXPECT_FALSE(kavoFileExecute("http://x"));
    EXPECT_FALSE(kavoFileExecute("/a/b.pdf"));
    osSetLauncher(recorder);
}

} // namespace
