/*
 * Builds the instrument's editor over a real engine for the tests, one step after another in the
 * constructor. It writes the banks and the skin, swaps in the probe's editor factory, builds and
 * starts the instance, and opens the window through the host. A step that fails records problem
 * and returns, so every later step is left undone. The drivers find a control through the probe by
 * its tag and send mouse and key input through windowInput, which is bound to the window's frame.
 * The destructor closes the window, then the instance, and puts back the factory and the
 * process-wide modifier and screen state.
 */
#include "tests/support/editor/editorFixture.h"

#include "framework/platform/kavoCocoa.h"
#include "platform/gui/CTextEdit.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/support/controlDriver.h"
#include "tests/support/editorBanks.h"
#include "tests/support/testSkin.h"
#include "tools/skingen/skinImages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

using namespace VSTGUI;

namespace {

// The instance and any extra instances start at this rate and block size. idle(seconds) also
// converts its time to frames with them.
constexpr float kSampleRate = 48000.0f;
constexpr int32_t kBlockSize = 512;
// The skin a new configuration names.
constexpr const char* kTestSkin = "Default";

// Installed as the editor factory, so the editor the instance makes is the probe.
tEditorLink* makeProbe(Ondrix& instrument) {
    return new tOndrixEditorProbe(&instrument);
}

// The platform's flags of the editor's modifier bits.
unsigned osFlagsOf(unsigned modifiers, bool capsLock) {
    // Caps Lock comes only from its own flag. For example, Shift with Command gives
    // kOsModifierShift | kOsModifierCommand.
    unsigned flags = capsLock ? kOsModifierCapsLock : 0;
    if (modifiers & kavoKeyModShift) flags |= kOsModifierShift;
    if (modifiers & kavoKeyModCommand) flags |= kOsModifierCommand;
    if (modifiers & kavoKeyModOption) flags |= kOsModifierOption;
    if (modifiers & kavoKeyModControl) flags |= kOsModifierControl;
    return flags;
}

// The host's key code's modifier bits of the editor's.
uint8_t keyCodeModifiers(unsigned modifiers) {
    uint8_t bits = 0;
    if (modifiers & kavoKeyModShift) bits |= MODIFIER_SHIFT;
    if (modifiers & kavoKeyModOption) bits |= MODIFIER_ALTERNATE;
    if (modifiers & kavoKeyModCommand) bits |= MODIFIER_COMMAND;
    if (modifiers & kavoKeyModControl) bits |= MODIFIER_CONTROL;
    return bits;
}

// The default skin's every image at every scale, each frame one flat colour, and its colours, under
// the skins root; the skin is the one a new configuration names. Drawing them takes most of a
// second, so the first harness of the process keeps the files' bytes and later ones copy them.
bool writeTestSkin(const std::string& root) {
    using Files = std::vector<std::pair<std::string, std::string>>; // path below the root, bytes
    // The static is set up once per process, from the root of the first call. Later harnesses copy
    // the stored bytes instead of drawing again. If the first write fails, drawn stays empty, and
    // every later call returns false.
    static const Files drawn = [&root] {
        tTestSkinWriter skins(root);
        std::vector<tTestImage> images;
        for (const tSkinImage& image : skinImages()) {
            images.push_back({image.name, image.width, image.height, image.frames,
                              std::vector<int>(std::begin(kSkinScales), std::end(kSkinScales)),
                              image.layout == tFrameLayout::sideBySide});
        }
        std::vector<std::pair<std::string, std::string>> colours;
        for (const tSkinColor& colour : skinColors()) {
            char value[16];
            std::snprintf(value, sizeof value, "%08X", colour.rgba);
            colours.emplace_back(colour.key, value);
        }
        Files files;
        if (!skins.writeList(images) || !skins.writeSkin(kTestSkin, images) ||
            !skins.writeColors(kTestSkin, colours))
            return files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(skins.root())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // Paths are stored relative to the root, so they can be replayed under any later root.
            files.emplace_back(entry.path().lexically_relative(skins.root()).string(),
                               std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return files;
    }();
    if (drawn.empty()) return false;
    tTestSkinWriter skins(root);
    for (const auto& [path, bytes] : drawn)
        if (!std::filesystem::exists(skins.root() + path) && !skins.writeFile(path, bytes)) return false;
    return true;
}

// The code point of the UTF-8 sequence at `at`, which moves past it; a byte that starts no
// sequence counts as the character of its own value.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte sets the length: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. A continuation byte
    // counts as a single byte. A sequence cut short by the end of the text returns only its lead
    // byte.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) return byte(at++);
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For "é", the bytes C3 A9
    // give 0x03 << 6 | 0x29 = 0xE9.
    char32_t character = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        character = character << 6 | (byte(at + i) & 0x3F);
    at += length;
    return character;
}

} // namespace

tEditorHarness::tEditorHarness(VstHost::EntryPoint entry) {
    std::string failedFile;
    if (const int result = writeEditorBanks(temp, &failedFile); result != 0) {
        problem = "the editor banks were not written: " + failedFile + " (" + std::to_string(result) + ")";
        return;
    }
    if (!writeTestSkin(temp.file("app/Kestrova/Ondrix/skins"))) {
        problem = "the test skin was not written";
        return;
    }
    // The old factory is kept so that the destructor can restore it.
    previousFactory = setEditorFactory(&makeProbe);
    engineInstance = std::make_unique<tEngineInstance>(entry, tEngineInstance::tShellEditor::none);
    if (!engineInstance->built()) {
        problem = "the instance was not built: " + engineInstance->error();
        return;
    }
    host().start(kSampleRate, kBlockSize);
    probe = dynamic_cast<tOndrixEditorProbe*>(engine().editor);
    // The probe must be both the editor that the engine made and the one that the host's getEditor
    // returns.
    if (!probe || engine().getEditor() != static_cast<AEffEditor*>(probe)) {
        problem = "the host's open request made no editor that the host sees";
        return;
    }
    // The image list is read once per process, before the window loads the skin (the first test
    // of the process reads it).
    probe->loadImageList();
    // The window counts as open only when the dispatch answers 1 and a frame exists.
    if (host().dispatch(effEditOpen, 0, 0, &parentWindow) != 1 || !probe->getFrame()) {
        problem = "the editor's window did not open";
        return;
    }
    // Every driver sends its input through this frame.
    windowInput.setFrame(probe->getFrame());
    idle();
}

tEditorHarness::~tEditorHarness() {
    // The window closes before the instance does. Nothing is closed when the instance was never
    // built.
    if (engineInstance && engineInstance->built()) {
        host().dispatch(effEditClose);
        engineInstance->close();
    }
    engineInstance.reset();
    setEditorFactory(previousFactory);
    // These are process-wide, so they are reset to keep the next test from seeing this test's
    // modifiers or screens.
    osSetKeyModifierFlags(0);
    osResetScreens();
}

CControl* tEditorHarness::controlFor(int tag) {
    // After closeInstance, probe is null, so every lookup fails the expectation and returns null.
    CControl* control = probe ? probe->controlOf(tag) : nullptr;
    EXPECT_NE(control, nullptr) << "no control has the tag " << tag;
    return control;
}

void tEditorHarness::click(int tag, float v) {
    if (CControl* control = controlFor(tag)) {
        // The value is set before the press, so the click acts on a control that already holds v.
        control->setValue(v);
        ctl::click(windowInput, *control);
    }
}

void tEditorHarness::rightClick(int tag) {
    if (CControl* control = controlFor(tag)) ctl::rightClick(windowInput, *control);
}

void tEditorHarness::doubleClick(int tag) {
    if (CControl* control = controlFor(tag)) ctl::doubleClick(windowInput, *control);
}

bool tEditorHarness::wheel(int tag, float distance, bool shift) {
    CControl* control = controlFor(tag);
    return control && ctl::wheel(windowInput, *control, distance, shift);
}

bool tEditorHarness::drop(int tag, IDataPackage& package) {
    CControl* control = controlFor(tag);
    return control && ctl::drop(windowInput, *control, package);
}

void tEditorHarness::commitText(int tag, const std::string& text) {
    CControl* control = controlFor(tag);
    if (!control) return;
    // The click is what opens the text field.
    ctl::click(windowInput, *control);
    auto* field = dynamic_cast<CTextEdit*>(control);
    EXPECT_TRUE(field && field->isFieldOpen()) << "the control of the tag " << tag << " edits no text";
    if (!field || !field->isFieldOpen()) return;
    const auto press = [&](VstKeyCode code) {
        windowInput.keyDown(code);
        windowInput.keyUp(code);
    };
    // Backspace is sent until the field is empty. The loop also stops if the field closes.
    while (!field->getFieldText().empty() && field->isFieldOpen())
        press({0, VKEY_BACK, 0});
    // One key per character: the field takes the character's code point.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t character = nextCodePoint(text, at);
        // A space goes as VKEY_SPACE. Any other character goes as its code point in the character
        // field.
        press(character == U' ' ? VstKeyCode{0, VKEY_SPACE, 0}
                                : VstKeyCode{static_cast<int32_t>(character), 0, 0});
    }
    // Return commits the typed text.
    press({0, VKEY_RETURN, 0});
}

int32_t tEditorHarness::pressKey(VstKeyCode code, unsigned modifiers, bool capsLock) {
    // The modifiers apply to this one key only. They are cleared after the release, and the result
    // is the frame's answer to the press.
    code.modifier = keyCodeModifiers(modifiers);
    windowInput.setModifiers(osFlagsOf(modifiers, capsLock));
    const int32_t answer = windowInput.keyDown(code);
    windowInput.keyUp(code);
    windowInput.setModifiers(0);
    return answer;
}

int32_t tEditorHarness::key(char character, unsigned modifiers, bool capsLock) {
    // The cast goes through unsigned char so that bytes above 127 do not become negative codes.
    return pressKey({static_cast<unsigned char>(character), 0, 0}, modifiers, capsLock);
}

int32_t tEditorHarness::key(VstVirtualKey code, unsigned modifiers, bool capsLock) {
    return pressKey({0, code, 0}, modifiers, capsLock);
}

void tEditorHarness::mouseAt(double x, double y) {
    windowInput.move(CPoint(x, y), 0);
}

void tEditorHarness::idle() {
    host().dispatch(effEditIdle);
}

void tEditorHarness::idle(double seconds) {
    // The seconds are rounded to frames. For example, 0.025 s gives 1200 frames, processed as
    // blocks of 512, 512 and 176.
    int32_t frames = static_cast<int32_t>(std::lround(seconds * kSampleRate));
    while (frames > 0) {
        const int32_t block = std::min(frames, kBlockSize);
        host().processReplacing(block);
        frames -= block;
    }
    idle();
}

void tEditorHarness::setScreens(std::vector<OsScreen> screens) {
    osSetScreens(std::move(screens));
}

std::unique_ptr<tEngineInstance> tEditorHarness::makeInstance() {
    // This always uses vstEnterPlugin, not the harness's entry point. It starts the host only when
    // the instance was built.
    auto made = std::make_unique<tEngineInstance>(&vstEnterPlugin, tEngineInstance::tShellEditor::none);
    if (made->built()) made->host.start(kSampleRate, kBlockSize);
    return made;
}

void tEditorHarness::closeInstance() {
    if (engineInstance) engineInstance->close();
    engineInstance.reset();
    // The instance owned the probe, so its pointer is dropped here and the input is detached from
    // the closed frame.
    probe = nullptr;
    windowInput.setFrame(nullptr);
}
