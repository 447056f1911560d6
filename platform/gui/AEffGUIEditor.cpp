/*
 * Passes the host's editor calls on to a kit frame. The editor holds one reference to the frame,
 * which the destructor and `close` both close and give back, and it forwards idle, key and wheel
 * events to the frame while one exists.
 */
#include "platform/gui/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/vst24/AudioEffectX.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() {
    if (frame) {
        frame->close();
        frame->forget();
        frame = nullptr;
    }
}

bool AEffGUIEditor::getRect(ERect** out) {
    if (!out) return false;
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent) {
    if (!parent) return false;
    return AEffEditor::open(parent);
}

void AEffGUIEditor::close() {
    // Nulled after the reference is given back, so a close after close, or the destructor after
    // close, gives it back only once.
    if (frame) {
        frame->close();
        frame->forget();
        frame = nullptr;
    }
    AEffEditor::close();
}

void AEffGUIEditor::idle() {
    if (!frame || inIdle) return;
    // The flag stays set across the frame's idle, so an idle call made from within it returns at
    // once.
    inIdle = true;
    frame->idle();
    inIdle = false;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key) {
    // The frame's -1 means the key was not handled; with no frame the key is never claimed.
    return frame && frame->platformOnKeyDown(key) != -1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) {
    return frame && frame->platformOnKeyUp(key) != -1;
}

bool AEffGUIEditor::onWheel(float distance) {
    VSTGUI::CPoint where;
    if (!frame || !frame->getCurrentMouseLocation(where)) return false;
    return frame->platformOnWheel(where, distance, VSTGUI::CButtonState());
}

void AEffGUIEditor::setParameter(int32_t index, float value) {
    (void)index;
    (void)value;
}

void AEffGUIEditor::beginEdit(int32_t index) {
    // Edits reach the host only through an AudioEffectX; for any other effect they are dropped.
    if (auto* x = dynamic_cast<AudioEffectX*>(effect)) x->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index) {
    if (auto* x = dynamic_cast<AudioEffectX*>(effect)) x->endEdit(index);
}
