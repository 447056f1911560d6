/*
 * Supplies a host and an editor for editor tests. tEditorTestEffect has two silent outputs and
 * passes each block and parameter change to optional callbacks. tEditorHost loads an effect
 * through a linked entry point that receives only the host callback, so loadEffect parks the
 * builder in a file-level variable for the load and clears it afterwards. tTestEditor opens its
 * window on an in-memory view, and it records each applied parameter change and hands it to
 * onApply before passing it to the base editor.
 */
#include "tests/support/editorHarness.h"

#include "framework/platform/kavoWnd.h"

#include <bit>
#include <utility>

tEditorTestEffect::tEditorTestEffect(audioMasterCallback hostCallback, int32_t paramCount)
    : AudioEffectX(hostCallback, 1, paramCount) {
    setNumOutputs(2);
}

// Both outputs are zeroed before onBlock runs, so a block with no callback yields silence.
void tEditorTestEffect::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    for (int channel = 0; channel < 2; ++channel)
        for (int32_t i = 0; i < sampleFrames; ++i)
            outputs[channel][i] = 0.0f;
    if (onBlock) onBlock();
}

void tEditorTestEffect::setParameter(int32_t index, float value) {
    if (onParameter) onParameter(index, value);
}

namespace {

// The entry point has no context: the builder of the load in progress waits here.
tEditorHost::Build pendingBuild;

// With no pending builder, or one that returns null, the entry point returns null.
AEffect* buildPending(audioMasterCallback hostCallback) {
    AudioEffect* built = pendingBuild ? pendingBuild(hostCallback) : nullptr;
    return built ? built->getAeffect() : nullptr;
}

} // namespace

tEditorHost::~tEditorHost() {
    unload();
}

bool tEditorHost::loadEffect() {
    return loadEffect([](audioMasterCallback callback) { return new tEditorTestEffect(callback); });
}

bool tEditorHost::loadEffect(Build build) {
    // The builder is cleared whether or not the load succeeded.
    pendingBuild = std::move(build);
    const bool loaded = loadLinked(&buildPending, "the test effect");
    pendingBuild = nullptr;
    return loaded;
}

AudioEffect* tEditorHost::plugin() const {
    return effect() ? static_cast<AudioEffect*>(effect()->object) : nullptr;
}

// The value carries a float's bits in the pointer's low 32 bits. For example, 1.0f travels as
// 0x3F800000.
float tTestEditor::Applied::asFloat() const {
    return std::bit_cast<float>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
}

tTestEditor::tTestEditor(AudioEffect* effect, int width, int height, int parameterCount)
    : AEffEditor(effect), kavoVSTEditorBase(width, height, effect, parameterCount) {
    setRect(width, height);
    // Registers with the effect so the effect can reach its editor.
    if (effect) effect->setEditor(this);
}

tTestEditor::~tTestEditor() {
    tTestEditor::close();
}

bool tTestEditor::getRect(ERect** rect) {
    *rect = &editorRect;
    return true;
}

// The base open runs first, then doBeforeOpen. The memory view is then sized to editorRect before
// the window opens on it, and the result is what doOpen returns, true unless overridden.
bool tTestEditor::open(void* parent) {
    if (!AEffEditor::open(parent)) return false;
    doBeforeOpen(parent);
    memoryView.setFrame(OsRect{0, 0, double(editorRect.right), double(editorRect.bottom)});
    openWindow(new kavoWnd(static_cast<OsView*>(&memoryView)));
    return doOpen(parent);
}

void tTestEditor::close() {
    closeWindow();
    AEffEditor::close();
}

void tTestEditor::idle() {
    doIdleBefore();
}

bool tTestEditor::doOpen(void*) {
    return true;
}

// The change is recorded first and shown to onApply next, so both see it before the base editor
// applies it.
void tTestEditor::applyParamChange(int index, void* value) {
    applied.push_back({index, value});
    if (onApply) onApply(index, value);
    kavoVSTEditorBase::applyParamChange(index, value);
}

std::vector<int> tTestEditor::appliedIndexes() const {
    std::vector<int> out;
    for (const auto& entry : applied)
        out.push_back(entry.index);
    return out;
}

void tTestEditor::setRect(int width, int height) {
    // ERect holds top, left, bottom, right, so height becomes bottom and width becomes right, each
    // narrowed to int16_t.
    editorRect = ERect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
}

void tTestEditor::addControl(VSTGUI::CControl* control) {
    // Each control is wrapped in a kavoVGControl before being added.
    controls.addItem(kavoVGControl(control));
}
