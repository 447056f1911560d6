/*
 * Drives the GUI kit without a display. tNullPlatformScope makes new frames use the null platform
 * frame, tGuiFrame opens a CFrame at a given zoom, and tFrameInput feeds mouse, wheel and key
 * events into it in device pixels. Pixel reads, counts and PNG dumps read the frame's back buffer,
 * so they see only what was drawn. tRecordingGUIEditor is an AEffGUIEditor that records parameter
 * changes, edit brackets and successful opens.
 */
#include "tests/support/guiHarness.h"

#include "platform/gui/CBitmap.h"
#include "platform/os/osKeyModifiers.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace VSTGUI;

// setPlatformFrameFactory returns the factory it replaced, which the destructor puts back.
tNullPlatformScope::tNullPlatformScope() : previous(setPlatformFrameFactory(createNullPlatformFrame)) {}

tNullPlatformScope::~tNullPlatformScope() {
    setPlatformFrameFactory(previous);
}

tGuiFrame::tGuiFrame(double width, double height, double zoom, AEffGUIEditor* editor)
    : kitFrame(new CFrame(CRect(0, 0, width, height), editor)) {
    kitFrame->setZoom(zoom);
    kitFrame->open(&parentWindow);
    setFrame(kitFrame);
}

tGuiFrame::~tGuiFrame() {
    kitFrame->close();
    kitFrame->forget();
    // Modifier flags are process-wide; resetting them keeps keys one test held from reaching the
    // next.
    osSetKeyModifierFlags(0);
}

CNullPlatformFrame& tGuiFrame::platform() {
    return *static_cast<CNullPlatformFrame*>(kitFrame->getPlatformFrame());
}

// Frame coordinates times zoom: (10, 20) at zoom 2 becomes (20, 40).
CPoint tFrameInput::toDevice(CPoint where) const {
    return CPoint(where.x * target->getZoom(), where.y * target->getZoom());
}

CMouseEventResult tFrameInput::down(CPoint where, int32_t buttons) {
    // Each plain press moves the clock on by a full second, so successive presses are a second
    // apart; downAt sets the time instead, and later presses count on from it.
    clockMs += 1000;
    return target->platformOnMouseDown(toDevice(where), buttons, clockMs);
}

CMouseEventResult tFrameInput::downAt(CPoint where, int32_t buttons, uint32_t timeMs) {
    clockMs = timeMs;
    return target->platformOnMouseDown(toDevice(where), buttons, timeMs);
}

CMouseEventResult tFrameInput::move(CPoint where, int32_t buttons) {
    return target->platformOnMouseMoved(toDevice(where), buttons);
}

CMouseEventResult tFrameInput::up(CPoint where, int32_t buttons) {
    return target->platformOnMouseUp(toDevice(where), buttons);
}

bool tFrameInput::wheel(CPoint where, float distance) {
    // Wheel events carry no button state.
    return target->platformOnWheel(toDevice(where), distance, CButtonState());
}

int32_t tFrameInput::keyDown(VstKeyCode key) {
    return target->platformOnKeyDown(key);
}

int32_t tFrameInput::keyUp(VstKeyCode key) {
    return target->platformOnKeyUp(key);
}

void tFrameInput::setModifiers(unsigned osFlags) {
    osSetKeyModifierFlags(osFlags);
}

CColor tFramePixel(const CFrame& frame, CPoint where) {
    const IPlatformBitmap* buffer = frame.platformBackBuffer();
    // Without a back buffer the result is transparent.
    if (!buffer) return kTransparentCColor;
    const double zoom = frame.getZoom();
    // floor picks the device pixel that holds the point: (10.5, 3) at zoom 2 reads pixel (21, 6).
    return buffer->getPixel(static_cast<int32_t>(std::floor(where.x * zoom)),
                            static_cast<int32_t>(std::floor(where.y * zoom)));
}

std::string tDumpFramePNG(const CFrame& frame, const std::string& name) {
    const char* folder = std::getenv("KAVO_TEST_PNG_DIR");
    const IPlatformBitmap* buffer = frame.platformBackBuffer();
    // Dumps only when the variable names a folder and a back buffer exists; otherwise, or when the
    // write fails, the result is an empty string.
    if (!folder || !*folder || !buffer) return {};
    std::error_code ignored;
    // The error is ignored here; a folder that could not be made shows as a failed write.
    std::filesystem::create_directories(folder, ignored);
    const std::string path = std::string(folder) + "/" + name + ".png";
    return buffer->writePNG(path.c_str()) ? path : std::string();
}

CColor tGuiFrame::pixel(CPoint where) const {
    return tFramePixel(*kitFrame, where);
}

int tGuiFrame::countPixels(const CRect& area, const std::function<bool(const CColor&)>& test) const {
    const IPlatformBitmap* buffer = kitFrame->platformBackBuffer();
    if (!buffer) return 0;
    const double zoom = kitFrame->getZoom();
    int count = 0;
    // The area is scaled and widened to whole device pixels, floor at the start and ceil at the
    // end: left 1.25 to right 2.25 at zoom 2 covers x 2, 3 and 4.
    for (int y = static_cast<int>(std::floor(area.top * zoom));
         y < static_cast<int>(std::ceil(area.bottom * zoom)); ++y)
        for (int x = static_cast<int>(std::floor(area.left * zoom));
             x < static_cast<int>(std::ceil(area.right * zoom)); ++x)
            if (test(buffer->getPixel(x, y))) ++count;
    return count;
}

std::string tGuiFrame::dumpPNG(const std::string& name) const {
    return tDumpFramePNG(*kitFrame, name);
}

tRecordingGUIEditor::tRecordingGUIEditor(AudioEffect* effect, int16_t width, int16_t height)
    : AEffGUIEditor(effect) {
    rect.right = width;
    rect.bottom = height;
}

bool tRecordingGUIEditor::open(void* parent) {
    // Opening again while a frame exists fails, as does a failed base open.
    if (frame || !AEffGUIEditor::open(parent)) return false;
    frame = new CFrame(CRect(rect.left, rect.top, rect.right, rect.bottom), this);
    if (!frame->open(parent)) {
        close();
        return false;
    }
    // Counted only once the frame is open; buildViews then fills the open frame.
    ++opens;
    if (buildViews) buildViews(*frame);
    return true;
}

void tRecordingGUIEditor::setParameter(int32_t index, float value) {
    // Every call is kept in order, repeats included.
    parameters.emplace_back(index, value);
}

void tRecordingGUIEditor::beginEdit(int32_t index) {
    (void)index;
    ++begins;
    // begins and ends count every call, while editDepth follows the nesting.
    ++editDepth;
}

void tRecordingGUIEditor::endEdit(int32_t index) {
    (void)index;
    ++ends;
    // An unmatched endEdit still counts in ends but leaves editDepth at 0.
    if (editDepth > 0) --editDepth;
}
