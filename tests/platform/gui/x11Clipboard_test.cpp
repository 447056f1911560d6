// Text moves between the kit's text field and other programs through the X11 CLIPBOARD: a copy
// makes our frame the selection's owner, which serves it to `xclip`; a paste takes what another
// program owns. Skipped without a display or without xclip (scripts/test installs it).
#include "platform/gui/CTextEdit.h"
#include "platform/os/osClipboard.h"
#include "tests/platform/gui/x11Fixture.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>

using namespace VSTGUI;

namespace {

using namespace x11test;

bool haveXclip() {
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

class X11ClipboardTest : public X11FrameTest {
protected:
    void SetUp() override {
        X11FrameTest::SetUp();
        if (!frame) return;
        osClipboardWrite({});
        field = new CTextEdit(CRect(10, 82, 190, 98), nullptr, 1, "");
        addView(field);
    }
    void TearDown() override {
        X11FrameTest::TearDown();
        osClipboardWrite({});
    }

    // The output of a command that reads the clipboard, while our frame keeps answering at its
    // idle; the command is bounded by `timeout`.
    std::string readBy(const std::string& command) {
        std::string output;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            if (FILE* pipe = popen(("timeout 5 " + command + " 2>/dev/null").c_str(), "r")) {
                char buffer[256];
                std::size_t count = 0;
                while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                    output.append(buffer, count);
                pclose(pipe);
            }
            done = true;
        });
        while (!done) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reader.join();
        return output;
    }

    void key(int32_t character, uint8_t modifier) {
        VstKeyCode code{character, 0, modifier};
        frame->onKeyDown(code);
    }

    Window clipboardOwner() { return XGetSelectionOwner(host, XInternAtom(host, "CLIPBOARD", False)); }

    CTextEdit* field = nullptr;
};

TEST_F(X11ClipboardTest, TextCopiedInTheFieldPastesInOtherProgramsAndTheirsPastesInTheField) {
    REQUIRE_DISPLAY();
    if (!haveXclip()) GTEST_SKIP() << "needs xclip";
    ASSERT_TRUE(open());
    const std::string text = "h\xc3\xa9llo w\xc3\xb6rld \xe2\x82\xac";

    // Another program's copy pastes into the field, in place of the selection.
    ASSERT_EQ(std::system("printf 'from elsewhere' | xclip -i -selection clipboard -l 1"), 0);
    // xclip takes the selection in the background, after it returned.
    ASSERT_TRUE(waitUntil([] {}, [&] { return clipboardOwner() != None; }));
    field->setText(text.c_str());
    field->takeFocus();
    key('v', MODIFIER_CONTROL);
    EXPECT_EQ(field->getFieldText(), "from elsewhere");

    // Our copy: the frame owns CLIPBOARD and serves the text as UTF-8, Latin-1 and its targets.
    field->setSelection(0, field->getFieldText().size());
    key('x', MODIFIER_CONTROL);
    EXPECT_EQ(field->getFieldText(), "");
    for (char32_t c : std::u32string(U"h\u00e9llo w\u00f6rld \u20ac"))
        key(int32_t(c), 0);
    EXPECT_EQ(field->getFieldText(), text);
    // Another program copies; then Control+A, Control+C as the server delivers them, with times
    // older than that copy, as a host that forwards keys may send: the copy still takes the
    // selection.
    ASSERT_EQ(std::system("printf 'newer' | xclip -i -selection clipboard -l 1"), 0);
    ASSERT_TRUE(waitUntil([] {}, [&] { return clipboardOwner() != None && clipboardOwner() != child(); }));
    sendKey(KeyPress, XK_a, ControlMask, 1);
    sendKey(KeyRelease, XK_a, ControlMask, 2);
    sendKey(KeyPress, XK_c, ControlMask, 3);
    sendKey(KeyRelease, XK_c, ControlMask, 4);
    EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return clipboardOwner() == child(); }));
    EXPECT_EQ(field->getSelectedText(), text);
    EXPECT_EQ(readBy("xclip -o -selection clipboard"), text);
    EXPECT_EQ(readBy("xclip -o -selection clipboard -t STRING"), "h\xe9llo w\xf6rld ?");
    const std::string targets = readBy("xclip -o -selection clipboard -t TARGETS");
    for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "TIMESTAMP"})
        EXPECT_NE(targets.find(target), std::string::npos) << target;
    EXPECT_EQ(readBy("xclip -o -selection clipboard -t image/png"), "") << "what we do not serve is refused";

    // Our own copy pastes back.
    VstKeyCode end{0, VKEY_END, 0};
    frame->onKeyDown(end);
    key('v', MODIFIER_CONTROL);
    EXPECT_EQ(field->getFieldText(), text + text);

    // A requestor gone before the answer: the errors of answering stay in the kit's trap, and the
    // host's error handler is the one installed after.
    static int hostErrors = 0;
    const XErrorHandler counting = [](Display*, XErrorEvent*) {
        ++hostErrors;
        return 0;
    };
    const XErrorHandler before = XSetErrorHandler(counting);
    const Window requestor = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(host, XInternAtom(host, "CLIPBOARD", False), XInternAtom(host, "UTF8_STRING", False),
                      XInternAtom(host, "GONE", False), requestor, CurrentTime);
    XDestroyWindow(host, requestor);
    XSync(host, False);
    for (int i = 0; i < 5; ++i)
        idle();
    EXPECT_EQ(hostErrors, 0);
    EXPECT_EQ(XSetErrorHandler(before), counting);
    EXPECT_EQ(readBy("xclip -o -selection clipboard"), text) << "and serves on";

    // The selection goes with the last frame.
    frame->close();
    EXPECT_EQ(clipboardOwner(), Window(None));
}

TEST_F(X11ClipboardTest, AnotherProgramsClipboardPastesItsTextOrNothingAndItsSenderFinishes) {
    REQUIRE_DISPLAY();
    if (!haveXclip()) GTEST_SKIP() << "needs xclip";
    ASSERT_TRUE(open());
    tTempFolder folder;
    std::string pattern;
    for (int i = 0; pattern.size() < (2u << 20); ++i)
        pattern += "line " + std::to_string(i) + "; ";
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
        return folder.file(name);
    };
    // Beyond the one-request size the sender hands text over in pieces: 1 MiB is one byte more.
    const std::string mebibyte = pattern.substr(0, 1u << 20);
    const struct {
        const char* name;
        const char* target;
        std::string bytes;
        std::string pasted;
    } cases[] = {
        // xclip answers any request with what it holds, under its own type.
        {"image only", "image/png", "\x89PNG\r\n\x1a\n not text", "keep"},
        {"short text", "UTF8_STRING", "from elsewhere", "from elsewhere"},
        {"1 MiB in pieces", "UTF8_STRING", mebibyte, mebibyte.substr(0, CTextEdit::kMaxFieldBytes)},
        {"2 MiB in pieces", "UTF8_STRING", pattern.substr(0, 2u << 20), "keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Our own copy first: the process's store holds it after another program took over.
        frame->setFocusView(nullptr);
        field->setText("older copy");
        field->takeFocus();
        key('c', MODIFIER_CONTROL);
        ASSERT_TRUE(waitUntil([&] { idle(); }, [&] { return clipboardOwner() == child(); }));

        // The sender stays in the foreground and serves one request.
        const std::string file = write("offered", c.bytes);
        int status = -1;
        std::thread sender([&] {
            status = std::system(("timeout 10 xclip -quiet -i -selection clipboard -l 1 -t " +
                                  std::string(c.target) + " '" + file + "' >/dev/null 2>&1")
                                     .c_str());
        });
        EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return clipboardOwner() != child(); }));
        frame->setFocusView(nullptr);
        field->setText("keep");
        field->takeFocus();
        key('v', MODIFIER_CONTROL);
        EXPECT_EQ(field->getFieldText(), c.pasted);
        sender.join();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sender ended with " << status;

        // The sender gone, nobody holds the clipboard: it is empty, as on the desktop, and our
        // copy, older than the one that replaced it, does not come back.
        EXPECT_TRUE(waitUntil([&] { idle(); }, [&] { return clipboardOwner() == None; }));
        frame->setFocusView(nullptr);
        field->setText("keep");
        field->takeFocus();
        key('v', MODIFIER_CONTROL);
        EXPECT_EQ(field->getFieldText(), "keep") << "after the sender ended";
    }
}

} // namespace
