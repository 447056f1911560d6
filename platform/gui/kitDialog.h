// The kit's own dialogs: a message box and a file chooser drawn by the kit, for desktops that have
// no dialog program (childRunner.h picks which one runs). A dialog is a model of its own, laid out
// in units and drawn with the kit's draw context; it takes keys, text and clicks from whatever
// shows it: a top-level X11 window (x11RunDialog), or a test that injects them directly.
#pragma once

#include "platform/gui/guiTypes.h"
#include "platform/vst24/AEffect.h"

#include <string>

namespace VSTGUI {

class CDrawContext;

class KitDialog {
public:
    virtual ~KitDialog() = default;
    // The window's size in units.
    virtual CPoint size() const = 0;
    virtual void draw(CDrawContext& context) = 0;
    virtual void onKey(const VstKeyCode& key) = 0;
    // Typed text (UTF-8) of a key without Control or Alt, beside its onKey.
    virtual void onText(const std::string&) {}
    // A press of the first button with its click count (2: a double click), its release, and a
    // wheel step (positive: down).
    virtual void onPress(const CPoint& where, int clicks) = 0;
    virtual void onRelease(const CPoint& where) = 0;
    // The pointer moved with the first button held, after a press.
    virtual void onDrag(const CPoint&) {}
    virtual void onWheel(const CPoint& where, int lines) = 0;
    // The window was closed, or the editor it belongs to went: the dialog ends as cancelled.
    virtual void cancel() = 0;
    virtual bool finished() const = 0;
    // Set by the model when its look changed.
    bool dirty = true;
};

// Shows the dialog in a top-level window of its own, transient for the top-level window that holds
// the newest open editor, and runs its own loop on the user-interface thread until it finishes;
// the editor windows keep redrawing meanwhile and take no input. The dialog is cancelled when that
// editor's window goes. False when no window could be shown (no display): the dialog is left as
// it was.
bool x11RunDialog(KitDialog& dialog, const std::string& title);

// The dialogs' look: dark text on light grounds (well past 4.5 : 1), the focus a blue ring.
namespace dialogLook {
inline const CColor kBack = {246, 246, 246, 255};
inline const CColor kText = {20, 20, 20, 255};
inline const CColor kBorder = {112, 112, 112, 255};
inline const CColor kFocus = {30, 90, 200, 255};
// A button with its caption centred; `focus` rings it, `down` shows it pressed.
void drawButton(CDrawContext& context, const CRect& box, const char* caption, bool focus, bool down);
// A rectangle's outline inside it, thicker and blue with the focus.
void drawOutline(CDrawContext& context, const CRect& box, bool focus, double focusWidth);
} // namespace dialogLook

} // namespace VSTGUI
