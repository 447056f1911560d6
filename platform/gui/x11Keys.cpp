/*
 * Turns X key symbols and modifier masks into the kit's key codes and modifier flags. x11KeyCode
 * sets the modifier bits first. It then tries the keypad digits, the function keys and the table
 * of virtual keys, in that order; anything else becomes the symbol's character, with letters
 * lowered.
 */
#include "platform/gui/x11Keys.h"

#include "platform/os/osKeyModifiers.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace VSTGUI {
namespace {

// One row of the table: a key symbol and the virtual key it becomes.
struct VirtualKey {
    unsigned long keysym;
    uint8_t virt;
};

// Keys without a character of their own; the keypad's digits count here, so that an editor can
// tell them from the main row's.
constexpr VirtualKey kVirtualKeys[] = {
    {XK_BackSpace, VKEY_BACK},
    {XK_Tab, VKEY_TAB},
    {XK_ISO_Left_Tab, VKEY_TAB},
    {XK_Clear, VKEY_CLEAR},
    {XK_Return, VKEY_RETURN},
    {XK_Pause, VKEY_PAUSE},
    {XK_Escape, VKEY_ESCAPE},
    {XK_space, VKEY_SPACE},
    {XK_End, VKEY_END},
    {XK_Home, VKEY_HOME},
    {XK_Left, VKEY_LEFT},
    {XK_Up, VKEY_UP},
    {XK_Right, VKEY_RIGHT},
    {XK_Down, VKEY_DOWN},
    {XK_Page_Up, VKEY_PAGEUP},
    {XK_Page_Down, VKEY_PAGEDOWN},
    {XK_Select, VKEY_SELECT},
    {XK_Print, VKEY_PRINT},
    {XK_KP_Enter, VKEY_ENTER},
    {XK_Insert, VKEY_INSERT},
    {XK_Delete, VKEY_DELETE},
    {XK_Help, VKEY_HELP},
    {XK_KP_Home, VKEY_HOME},
    {XK_KP_End, VKEY_END},
    {XK_KP_Left, VKEY_LEFT},
    {XK_KP_Up, VKEY_UP},
    {XK_KP_Right, VKEY_RIGHT},
    {XK_KP_Down, VKEY_DOWN},
    {XK_KP_Page_Up, VKEY_PAGEUP},
    {XK_KP_Page_Down, VKEY_PAGEDOWN},
    {XK_KP_Insert, VKEY_INSERT},
    {XK_KP_Delete, VKEY_DELETE},
    {XK_KP_Multiply, VKEY_MULTIPLY},
    {XK_KP_Add, VKEY_ADD},
    {XK_KP_Separator, VKEY_SEPARATOR},
    {XK_KP_Subtract, VKEY_SUBTRACT},
    {XK_KP_Decimal, VKEY_DECIMAL},
    {XK_KP_Divide, VKEY_DIVIDE},
    {XK_Num_Lock, VKEY_NUMLOCK},
    {XK_Scroll_Lock, VKEY_SCROLL},
    {XK_Shift_L, VKEY_SHIFT},
    {XK_Shift_R, VKEY_SHIFT},
    {XK_Control_L, VKEY_CONTROL},
    {XK_Control_R, VKEY_CONTROL},
    {XK_Alt_L, VKEY_ALT},
    {XK_Alt_R, VKEY_ALT},
    {XK_KP_Equal, VKEY_EQUALS},
};

// Lowers ASCII and Latin-1 capitals only: 0x41 gives 0x61 and 0xC9 gives 0xE9, while capitals of
// other scripts pass through unchanged.
int32_t lowerCase(int32_t c) {
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    // Latin-1 capitals, except the multiplication sign.
    if (c >= 0xc0 && c <= 0xde && c != 0xd7) return c + 0x20;
    return c;
}

} // namespace

// The character of a printable key symbol, 0 for none: Latin-1 symbols are their own code,
// other Unicode symbols carry the code point above 0x1000000.
int32_t x11Character(unsigned long keysym) {
    // Printable ASCII (0x20 to 0x7E) and Latin-1 (0xA0 to 0xFF) are their own code; 0x7F and 0x80
    // to 0x9F give 0.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return int32_t(keysym);
    // Subtracts the 0x1000000 offset, so 0x10020AC gives 0x20AC; the range stops at the last code
    // point, 0x10FFFF.
    if (keysym >= 0x1000100 && keysym <= 0x110ffff) return int32_t(keysym - 0x1000000);
    return 0;
}

VstKeyCode x11KeyCode(unsigned long keysym, unsigned state) {
    VstKeyCode code{};
    if (state & ShiftMask) code.modifier |= MODIFIER_SHIFT;
    if (state & Mod1Mask) code.modifier |= MODIFIER_ALTERNATE;
    if (state & Mod4Mask) code.modifier |= MODIFIER_COMMAND;
    if (state & ControlMask) code.modifier |= MODIFIER_CONTROL;
    // Relies on the keypad digit symbols being consecutive: XK_KP_7 becomes VKEY_NUMPAD0 + 7.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        code.virt = uint8_t(VKEY_NUMPAD0 + (keysym - XK_KP_0));
        return code;
    }
    // F13 and above fall through to the table and, since they are not in it, to character 0.
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        code.virt = uint8_t(VKEY_F1 + (keysym - XK_F1));
        return code;
    }
    for (const VirtualKey& key : kVirtualKeys) {
        if (key.keysym == keysym) {
            code.virt = key.virt;
            // Space is the one table key that also carries its character.
            if (keysym == XK_space) code.character = ' ';
            return code;
        }
    }
    // A key not in the table gets its character (0 for a symbol without one) and virtual key 0.
    code.character = lowerCase(x11Character(keysym));
    return code;
}

// Caps Lock is reported here, though x11KeyCode has no bit for it.
unsigned x11ModifierFlags(unsigned state) {
    unsigned flags = 0;
    if (state & ShiftMask) flags |= kOsModifierShift;
    if (state & LockMask) flags |= kOsModifierCapsLock;
    if (state & ControlMask) flags |= kOsModifierControl;
    if (state & Mod1Mask) flags |= kOsModifierOption;
    if (state & Mod4Mask) flags |= kOsModifierCommand;
    return flags;
}

} // namespace VSTGUI
