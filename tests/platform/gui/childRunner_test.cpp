// The programs behind the file dialog, alerts and launcher: their argument vectors (no outside
// text may read as an option), the answers read from their exit status and output, and fake
// programs on a PATH the test's environment offers, which answer as a user would.
#include "platform/gui/childRunner.h"
#include "platform/os/osClipboard.h"
#include "platform/vst24/vstAudioCall.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/fakeEnvironment.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace {

using Args = std::vector<std::string>;

// Builds a pattern dialog request whose title follows its kind. Only an open request adds the
// all-files filter, so in the expected vectors an open has two filters and a save has one.
OsFileDialogRequest dialog(OsFileDialogRequest::Kind kind, const std::string& folder,
                           const std::string& name) {
    OsFileDialogRequest request;
    request.kind = kind;
    request.title =
        kind == OsFileDialogRequest::Kind::save ? "Export Sequencer Pattern" : "Import Sequencer Pattern";
    request.initialFolder = folder;
    request.defaultName = name;
    request.types = {{"Sequencer Pattern", "ptn"}};
    request.allFilesType = kind == OsFileDialogRequest::Kind::open;
    return request;
}

// Builds an alert with "Title" and "Text" unless the case gives its own. The default button is
// left as the request's own default.
OsAlertRequest alert(OsAlertStyle style, std::vector<std::string> buttons, std::string message = "Title",
                     std::string text = "Text") {
    OsAlertRequest request;
    request.style = style;
    request.message = std::move(message);
    request.informative = std::move(text);
    request.buttons = std::move(buttons);
    return request;
}

// Checks the file dialog arguments for zenity and kdialog, including a name that starts with a
// dash and holds quotes and spaces.
TEST(ChildRunner, FileDialogArgumentVectors) {
    constexpr auto open = OsFileDialogRequest::Kind::open;
    constexpr auto save = OsFileDialogRequest::Kind::save;
    // Starts with '-' and holds quotes and spaces, so each vector shows it stays one argument and
    // never reads as an option. With an empty folder kdialog gets "./" + odd for this reason.
    const std::string odd = "-my \"song\" 1";
    // Each case pairs one request with the full vectors expected for zenity and for kdialog.
    struct Case {
        OsFileDialogRequest request;
        Args zenity, kdialog;
    } const cases[] = {
        {dialog(open, "/home/u/patterns", "/x/ignored"),
         {"zenity", "--file-selection", "--title=Import Sequencer Pattern", "--filename=/home/u/patterns/",
          "--file-filter=Sequencer Pattern | *.ptn", "--file-filter=All files | *"},
         {"kdialog", "--title=Import Sequencer Pattern", "--getopenfilename", "/home/u/patterns/",
          "*.ptn|Sequencer Pattern\n*|All files"}},
        {dialog(save, "", odd),
         {"zenity", "--file-selection", "--title=Export Sequencer Pattern", "--save", "--confirm-overwrite",
          "--filename=" + odd, "--file-filter=Sequencer Pattern | *.ptn"},
         {"kdialog", "--title=Export Sequencer Pattern", "--getsavefilename", "./" + odd,
          "*.ptn|Sequencer Pattern"}},
        {dialog(save, "/p", odd),
         {"zenity", "--file-selection", "--title=Export Sequencer Pattern", "--save", "--confirm-overwrite",
          "--filename=/p/" + odd, "--file-filter=Sequencer Pattern | *.ptn"},
         {"kdialog", "--title=Export Sequencer Pattern", "--getsavefilename", "/p/" + odd,
          "*.ptn|Sequencer Pattern"}},
        {dialog(save, "/p/", "/q/song"),
         {"zenity", "--file-selection", "--title=Export Sequencer Pattern", "--save", "--confirm-overwrite",
          "--filename=/q/song", "--file-filter=Sequencer Pattern | *.ptn"},
         {"kdialog", "--title=Export Sequencer Pattern", "--getsavefilename", "/q/song",
          "*.ptn|Sequencer Pattern"}},
    };
    // The default name is streamed after a failure to tell the cases apart.
    for (const auto& c : cases) {
        EXPECT_EQ(zenityFileDialogArgs(c.request), c.zenity) << c.request.defaultName;
        EXPECT_EQ(kdialogFileDialogArgs(c.request), c.kdialog) << c.request.defaultName;
    }
}

// Checks the alert arguments for both programs, and the xdg-open arguments for a file and an
// address.
TEST(ChildRunner, AlertAndLauncherArgumentVectors) {
    // Makes the last button the default. For {"YES", "NO"} that sets defaultButton to 1, so "NO"
    // is the default and zenity gets --default-cancel.
    const auto replacing = [](OsAlertRequest request) {
        request.defaultButton = request.buttons.size() - 1;
        return request;
    };
    // In these cases one button gives an error or info box, and two give a yes/no question. Three
    // put the middle button on zenity's --extra-button. Zenity doubles the text's backslashes
    // ("-a\n" becomes "-a\\n") and kdialog does not. An empty message drops --title, and empty
    // text shows the message instead. Four buttons give empty vectors for both programs.
    struct Case {
        OsAlertRequest request;
        Args zenity, kdialog;
    } const cases[] = {
        {alert(OsAlertStyle::critical, {"OK"}),
         {"zenity", "--error", "--title=Title", "--text=Text", "--no-markup", "--ok-label=OK"},
         {"kdialog", "--title=Title", "--error=Text", "--ok-label=OK"}},
        {alert(OsAlertStyle::critical, {"YES", "NO"}),
         {"zenity", "--question", "--title=Title", "--text=Text", "--no-markup", "--ok-label=YES",
          "--cancel-label=NO"},
         {"kdialog", "--title=Title", "--warningyesno=Text", "--yes-label=YES", "--no-label=NO"}},
        {alert(OsAlertStyle::informational, {"YES", "NO", "CANCEL"}),
         {"zenity", "--question", "--title=Title", "--text=Text", "--no-markup", "--ok-label=YES",
          "--cancel-label=CANCEL", "--extra-button=NO"},
         {"kdialog", "--title=Title", "--yesnocancel=Text", "--yes-label=YES", "--no-label=NO",
          "--cancel-label=CANCEL"}},
        {alert(OsAlertStyle::warning, {}, "", "-a\\n <b>"),
         {"zenity", "--warning", "--text=-a\\\\n <b>", "--no-markup"},
         {"kdialog", "--sorry=-a\\n <b>"}},
        {alert(OsAlertStyle::informational, {"OK"}, "Only a title", ""),
         {"zenity", "--info", "--title=Only a title", "--text=Only a title", "--no-markup", "--ok-label=OK"},
         {"kdialog", "--title=Only a title", "--msgbox=Only a title", "--ok-label=OK"}},
        {alert(OsAlertStyle::informational, {"1", "2", "3", "4"}), {}, {}},
        // A question whose "YES" replaces a file: zenity starts on its cancel button; kdialog has
        // no way to choose its default button.
        {replacing(alert(OsAlertStyle::warning, {"YES", "NO"})),
         {"zenity", "--question", "--title=Title", "--text=Text", "--no-markup", "--ok-label=YES",
          "--cancel-label=NO", "--default-cancel"},
         {"kdialog", "--title=Title", "--warningyesno=Text", "--yes-label=YES", "--no-label=NO"}},
    };
    // The informative text is streamed after a failure to tell the cases apart.
    for (const auto& c : cases) {
        EXPECT_EQ(zenityAlertArgs(c.request), c.zenity) << c.request.informative;
        EXPECT_EQ(kdialogAlertArgs(c.request), c.kdialog) << c.request.informative;
    }
    // A relative file name gets a "./" prefix, so "-notes.pdf" cannot read as an option. An
    // address is passed unchanged even where it holds "-e".
    EXPECT_EQ(launcherArgs({OsLaunchRequest::Kind::file, "-notes.pdf"}), Args({"xdg-open", "./-notes.pdf"}));
    EXPECT_EQ(launcherArgs({OsLaunchRequest::Kind::url, "https://a.b/c?d=-e"}),
              Args({"xdg-open", "https://a.b/c?d=-e"}));
}

// In these cases 1000, 1001 and 1002 are the first, second and third buttons, and 0 is no answer.
// Zenity reads its exit status and, for three buttons, its output. Kdialog reads its status only.
TEST(ChildRunner, AlertAnswersFromExitStatusAndOutput) {
    const OsAlertRequest one = alert(OsAlertStyle::critical, {"OK"});
    const OsAlertRequest none = alert(OsAlertStyle::critical, {});
    const OsAlertRequest two = alert(OsAlertStyle::critical, {"OK", "CANCEL"});
    const OsAlertRequest three = alert(OsAlertStyle::critical, {"YES", "NO", "CANCEL"});
    // Each case pairs a request, the exit status and the output with the answer expected from each
    // program.
    struct Case {
        const OsAlertRequest* request;
        int status;
        const char* output;
        int zenity, kdialog;
    } const cases[] = {
        {&one, 0, "", 1000, 1000},       {&one, 1, "", 0, 0},
        {&none, 0, "", 1000, 1000},      {&two, 0, "", 1000, 1000},
        {&two, 1, "", 1001, 1001},       {&two, 5, "", 0, 0},
        {&three, 0, "", 1000, 1000},     {&three, 1, "NO\n", 1001, 1001},
        {&three, 1, "", 1002, 1001},     {&three, 2, "", 0, 1002},
        {&three, 1, "OTHER\n", 0, 1001}, {&three, -1, "", 0, 0},
    };
    // With three buttons and zenity status 1, output "NO" is the extra button (1001), empty output
    // is the cancel button (1002), and any other output gives 0. Kdialog maps status 1 to 1001 and
    // 2 to 1002. A status of -1 gives 0 for both.
    for (const auto& c : cases) {
        EXPECT_EQ(zenityAlertAnswer(*c.request, c.status, c.output), c.zenity)
            << c.request->buttons.size() << " buttons, status " << c.status;
        EXPECT_EQ(kdialogAlertAnswer(*c.request, c.status), c.kdialog)
            << c.request->buttons.size() << " buttons, status " << c.status;
    }
}

// A folder of fake programs offered as the only PATH, with a display set. Each program writes its
// arguments, one a line, to "<name>.args" beside itself, then runs the body.
class FakePrograms : public testing::Test {
protected:
    // PATH holds only the fake folder, so no real zenity, kdialog or xdg-open on the machine can
    // answer.
    void SetUp() override {
        std::filesystem::create_directories(bin());
        environment.set("PATH", bin());
        // A display nobody serves: where the kit's own box runs it cannot open a window.
        environment.set("DISPLAY", ":65000");
    }

    // The fake programs' folder inside the test's temporary folder.
    std::string bin() const { return folder.file("bin"); }

    // The script's printf writes each argument on its own line to "<path>.args". This lets argsOf
    // search for an exact argument followed by "\n". The mode 0755 lets the script be run.
    void program(const std::string& name, const std::string& body) {
        const std::string path = bin() + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }

    // The arguments a program got, one a line; empty when it did not run.
    std::string argsOf(const std::string& name) const {
        // When the program never ran, the file does not open and the empty buffer gives "".
        std::ifstream file(bin() + "/" + name + ".args");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    void forget(const std::string& name) { std::filesystem::remove(bin() + "/" + name + ".args"); }

    tTempFolder folder;
    tFakeEnvironment environment;
};

// The fake zenity prints a path for a save, prints "NO" with status 1 when given
// --extra-button=NO, and otherwise exits 1, like a user's cancel.
TEST_F(FakePrograms, ZenityAnswersASaveCancelsAnOpenAndPicksTheExtraButton) {
    program("zenity", R"(case "$*" in
  *--save*) echo "/chosen/my song"; exit 0 ;;
  *--extra-button=NO*) echo NO; exit 1 ;;
esac
exit 1)");
    std::vector<std::string> chosen;
    const OsFileDialogRequest saving = dialog(OsFileDialogRequest::Kind::save, "/p", "-x");
    // The chosen path arrives without the newline the script printed.
    EXPECT_TRUE(runFileDialogProgram(saving, &chosen));
    EXPECT_EQ(chosen, Args({"/chosen/my song"}));
    // The name "-x" is joined to "/p" inside --filename, so it is never a separate argument.
    EXPECT_NE(argsOf("zenity").find("--filename=/p/-x\n"), std::string::npos) << argsOf("zenity");

    chosen.clear();
    const OsFileDialogRequest opening = dialog(OsFileDialogRequest::Kind::open, "/p", "");
    // A status of 1 for an open is a cancel: the call fails and adds nothing to chosen.
    EXPECT_FALSE(runFileDialogProgram(opening, &chosen));
    EXPECT_TRUE(chosen.empty());

    // Three buttons add --extra-button=NO. The fake then prints NO and exits 1, which reads as the
    // second button.
    EXPECT_EQ(runAlertProgram(alert(OsAlertStyle::critical, {"YES", "NO", "CANCEL"})), 1001);
    // Two buttons give no extra button. The fake's exit 1 is the cancel label, which is the second
    // button here.
    EXPECT_EQ(runAlertProgram(alert(OsAlertStyle::critical, {"OK", "CANCEL"})), 1001);
}

// Only kdialog is on PATH, so the alert falls to it.
TEST_F(FakePrograms, KdialogAnswersWhenZenityIsMissing) {
    program("kdialog", "exit 2");
    // A kdialog exit of 2 with three buttons is the third button, 1002.
    EXPECT_EQ(runAlertProgram(alert(OsAlertStyle::warning, {"YES", "NO", "CANCEL"})), 1002);
    // The warning style with three buttons uses --warningyesnocancel.
    EXPECT_NE(argsOf("kdialog").find("--warningyesnocancel=Text\n"), std::string::npos) << argsOf("kdialog");
}

// Each runner call refuses inside an audio call scope, and the alert refuses again once DISPLAY is
// empty. The empty argument files show that no program ran.
TEST_F(FakePrograms, NothingStartsInAnAudioCallOrWithoutADisplay) {
    program("zenity", "exit 0");
    program("xdg-open", "exit 0");
    std::vector<std::string> chosen;
    {
        vstAudioCallScope audio;
        EXPECT_FALSE(runFileDialogProgram(dialog(OsFileDialogRequest::Kind::open, "/p", ""), &chosen));
        EXPECT_EQ(runAlertProgram(alert(OsAlertStyle::critical, {"OK"})), kOsAlertNoAnswer);
        EXPECT_FALSE(runLauncherProgram({OsLaunchRequest::Kind::file, "/a.pdf"}));
    }
    environment.set("DISPLAY", "");
    EXPECT_EQ(runAlertProgram(alert(OsAlertStyle::critical, {"OK"})), kOsAlertNoAnswer);
    EXPECT_EQ(argsOf("zenity"), "");
    EXPECT_EQ(argsOf("xdg-open"), "");
}

// PATH holds a relative "bin", an empty entry and a folder that does not exist. The zenity written
// to bin() is therefore not found.
TEST_F(FakePrograms, WithoutAProgramTheKitAsksAndOnlyTheLauncherReportsIt) {
    // A program in a relative folder of PATH does not count: it would depend on the current folder.
    environment.set("PATH", "bin::" + bin() + "-missing");
    program("zenity", "exit 0");
    // Both fake programs are unreachable, so the kit's own chooser is tried and fails on the
    // unserved display. A null chosen pointer is accepted here.
    EXPECT_FALSE(runFileDialogProgram(dialog(OsFileDialogRequest::Kind::open, "/p", ""), nullptr))
        << "the kit's own chooser finds no display to show itself on";
    const OsLaunchRequest launch{OsLaunchRequest::Kind::url, "https://a.b"};
    // Only the launcher marks its request with noProgram when no program can be found.
    EXPECT_FALSE(runLauncherProgram(launch));
    EXPECT_TRUE(launch.noProgram);
}

// With neither fake, the kit's own box is chosen and the path is left empty. Zenity wins once both
// exist. Inside an audio call, or with an empty DISPLAY, none is chosen.
TEST_F(FakePrograms, RunnerFollowsPathAndDisplay) {
    std::string path;
    EXPECT_EQ(dialogRunner(&path), DialogRunner::kit) << "neither program on PATH";
    EXPECT_EQ(path, "");
    program("kdialog", "exit 0");
    EXPECT_EQ(dialogRunner(&path), DialogRunner::kdialog);
    EXPECT_EQ(path, bin() + "/kdialog");
    program("zenity", "exit 0");
    EXPECT_EQ(dialogRunner(&path), DialogRunner::zenity);
    EXPECT_EQ(path, bin() + "/zenity");
    {
        vstAudioCallScope audio;
        EXPECT_EQ(dialogRunner(), DialogRunner::none);
    }
    environment.set("DISPLAY", "");
    EXPECT_EQ(dialogRunner(), DialogRunner::none);
}

// The state letter of a process ('Z' for a zombie), or 0 when there is no such process.
char processState(const std::string& pid) {
    // An empty pid means the pid file was not read yet.
    if (pid.empty()) return 0;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold spaces or ')', so the last ')' is searched. The
    // state is two characters after it: in "123 (sh) Z 1" the ')' is at 7 and 'Z' at 9. A missing
    // process gives empty text and so 0.
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 0;
}

// The launcher returns without waiting: its fake records its pid and exits. The process stays a
// zombie until reapLaunchedPrograms waits for it.
TEST_F(FakePrograms, LaunchedProgramIsNotWaitedForAndReapedLater) {
    program("xdg-open", R"(echo $$ > "$0.pid")");
    ASSERT_TRUE(runLauncherProgram({OsLaunchRequest::Kind::file, "-notes.txt"}));
    std::string pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The pid file may not exist yet, so it is read again on each pass until the process is seen
    // as a zombie or five seconds pass.
    while (std::chrono::steady_clock::now() < deadline && processState(pid) != 'Z') {
        std::ifstream(bin() + "/xdg-open.pid") >> pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(processState(pid), 'Z') << "the program ended and nobody waited for it yet";
    EXPECT_EQ(argsOf("xdg-open"), "./-notes.txt\n");
    reapLaunchedPrograms();
    // Once reaped, the /proc entry is gone and processState returns 0.
    EXPECT_EQ(processState(pid), 0);
}

// What the launcher cannot hand to a viewer (no xdg-open, or one that fails) is told in a box with
// the name in its title and the full path or address in its text; the first button copies it.
TEST_F(FakePrograms, WhatCannotBeOpenedIsToldWithItsPathToCopy) {
    using Kind = OsLaunchRequest::Kind;
    // Each case gives the fake's exit and the target, then the box title, copy button and answer
    // expected. An empty title means no box.
    const struct {
        const char* name;
        const char* xdgOpen; // the program's exit, null for no program
        Kind kind;
        std::string target;
        std::string title; // empty: no box
        std::string copyButton;
        bool copy; // the answer: the copy button, else OK
    } cases[] = {
        {"no xdg-open", nullptr, Kind::file, "/opt/share/Kestrova/Ondrix/Ondrix.pdf",
         "Could not open Ondrix.pdf", "Copy path", true},
        {"xdg-open fails", "exit 3", Kind::file, "/home/u/Ondrix-MIDI.txt", "Could not open Ondrix-MIDI.txt",
         "Copy path", true},
        {"a folder, answered OK", "exit 4", Kind::file, "/home/u/Kestrova/Ondrix/", "Could not open Ondrix",
         "Copy path", false},
        {"an address", nullptr, Kind::url, "https://a.b/manual", "Could not open https://a.b/manual",
         "Copy address", true},
        {"xdg-open shows it", "exit 0", Kind::file, "/a/b.pdf", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's program and pid file, so a case with no program finds none,
        // and a stale pid is not read.
        std::filesystem::remove(bin() + "/xdg-open");
        std::filesystem::remove(bin() + "/xdg-open.pid");
        if (c.xdgOpen) program("xdg-open", std::string("echo $$ > \"$0.pid\"\n") + c.xdgOpen);
        // Empties the clipboard, so copied text can only come from the copy button.
        osClipboardWrite({});
        tAlertRecorder user;
        // The first button copies and the next one is OK.
        user.answer(kOsAlertFirstButton + (c.copy ? 0 : 1));
        const OsLaunchRequest request{c.kind, c.target};
        // The call reports only that a program started: "exit 3" still returns true, and its
        // failure shows later.
        EXPECT_EQ(runLauncherProgram(request), c.xdgOpen != nullptr);
        // The program's end is seen when the launcher reaps it.
        std::string pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits until the pid is known and the process is gone. Reaping sees the failed exit, and
        // only then is the box shown.
        while (c.xdgOpen && std::chrono::steady_clock::now() < deadline &&
               (pid.empty() || processState(pid))) {
            std::ifstream(bin() + "/xdg-open.pid") >> pid;
            reapLaunchedPrograms();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::vector<OsAlertRequest> alerts = user.alerts();
        std::vector<OsClipboardItem> items;
        std::string copied;
        ASSERT_TRUE(osClipboardRead(&items));
        osClipboardText(items, &copied);
        if (c.title.empty()) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.title);
        const std::string& text = alerts[0].informative;
        // The text ends with a newline and then the full target. A folder ending in '/' is titled
        // by its last folder name.
        EXPECT_EQ(text.substr(text.size() - c.target.size() - 1), "\n" + c.target) << text;
        ASSERT_FALSE(alerts[0].buttons.empty());
        EXPECT_EQ(alerts[0].buttons[0], c.copyButton);
        EXPECT_EQ(copied, c.copy ? c.target : "");
    }
}

} // namespace
