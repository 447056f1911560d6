// The host's editor with a kit frame: the editor rectangle, the frame, and the idle guard. A
// derived editor makes its frame in `open` and gives it up in `close`.
#pragma once

#include "platform/vst24/AEffEditor.h"

#include <cstdint>

namespace VSTGUI {
class CFrame;
}

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    // Gives back the reference to a frame the editor still holds.
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    // Keeps the parent (isOpen() follows); false for a null parent. A derived editor opens its
    // frame after this and calls `close` when that fails, so a failed open leaves no parent.
    bool open(void* parent) override;
    // Closes the frame and gives back the editor's reference to it; the parent is forgotten.
    void close() override;
    // Lets the frame redraw, unless the kit is already inside its own idle.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // A wheel turn at the frame's current mouse location.
    bool onWheel(float distance) override;

    // The kit's calls: a parameter set from the editor's side and the edits of a control.
    // The base passes edits on to the plug-in's host edit calls.
    virtual void setParameter(int32_t index, float value);
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    VSTGUI::CFrame* getFrame() const { return frame; }
    bool isInIdle() const { return inIdle; }

protected:
    ERect rect{};
    VSTGUI::CFrame* frame = nullptr;
    bool inIdle = false;
};
