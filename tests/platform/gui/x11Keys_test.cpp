// X11 key events and modifier masks as editors and the framework see them. Pure translation: no
// display is opened.
#include "framework/platform/kavoCocoa.h"
#include "platform/gui/x11Keys.h"
#include "platform/os/osKeyModifiers.h"

#include <gtest/gtest.h>

// Last: the X headers define short macro names that other headers use as words.
#include <X11/X.h>
#include <X11/keysym.h>

using namespace VSTGUI;

// The rows show that letters fold to lower case under Caps Lock or Shift, but only Shift sets
// MODIFIER_SHIFT. Shifted punctuation such as '<' keeps the symbol as typed, and capital E acute
// lowers to 0xe9. Named keys give a virtual code and character 0. Keypad digits under Mod2 run
// from 24 to 33, so keypad 5 is 24 + 5 = 29. Function keys count up from VKEY_F1, so F12 is 40 +
// 11 = 51. Mod1 reads as Alternate and Mod4 as Command, and a modifier key pressed alone gives an
// all-zero code.
TEST(X11Keys, KeySymbolAndStateGiveTheEditorsKeyCode) {
    struct Case {
        const char* name;
        unsigned long keysym;
        unsigned state;
        int32_t character;
        uint8_t virt;
        uint8_t modifier;
    } cases[] = {
        {"z under Caps Lock", XK_z, LockMask, 'z', 0, 0},
        {"Z typed under Caps Lock", XK_Z, LockMask, 'z', 0, 0},
        {"Z with Shift", XK_Z, ShiftMask, 'z', 0, MODIFIER_SHIFT},
        {"[ as typed", XK_bracketleft, 0, '[', 0, 0},
        {"< as typed with Shift", XK_less, ShiftMask, '<', 0, MODIFIER_SHIFT},
        {"comma", XK_comma, 0, ',', 0, 0},
        {"e acute capital", XK_Eacute, ShiftMask, 0xe9, 0, MODIFIER_SHIFT},
        {"Return", XK_Return, 0, 0, VKEY_RETURN, 0},
        {"Tab", XK_Tab, 0, 0, VKEY_TAB, 0},
        {"Escape", XK_Escape, 0, 0, VKEY_ESCAPE, 0},
        {"End", XK_End, 0, 0, VKEY_END, 0},
        {"Home", XK_Home, 0, 0, VKEY_HOME, 0},
        {"Left", XK_Left, 0, 0, VKEY_LEFT, 0},
        {"Down", XK_Down, 0, 0, VKEY_DOWN, 0},
        {"Page Up", XK_Page_Up, 0, 0, VKEY_PAGEUP, 0},
        {"Page Down", XK_Page_Down, 0, 0, VKEY_PAGEDOWN, 0},
        {"Insert", XK_Insert, 0, 0, VKEY_INSERT, 0},
        {"Delete", XK_Delete, 0, 0, VKEY_DELETE, 0},
        {"keypad 0", XK_KP_0, Mod2Mask, 0, 24, 0},
        {"keypad 5", XK_KP_5, Mod2Mask, 0, 29, 0},
        {"keypad 9", XK_KP_9, Mod2Mask, 0, 33, 0},
        {"F1", XK_F1, 0, 0, 40, 0},
        {"F12", XK_F12, 0, 0, 51, 0},
        {"c with Control", XK_c, ControlMask, 'c', 0, MODIFIER_CONTROL},
        {"x with Alt and Super", XK_x, Mod1Mask | Mod4Mask, 'x', 0, MODIFIER_ALTERNATE | MODIFIER_COMMAND},
        {"a modifier key alone", XK_Super_L, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Names the row in every failing expectation of this pass, so a failure shows which key
        // broke.
        SCOPED_TRACE(c.name);
        const VstKeyCode code = x11KeyCode(c.keysym, c.state);
        EXPECT_EQ(code.character, c.character);
        EXPECT_EQ(code.virt, c.virt);
        EXPECT_EQ(code.modifier, c.modifier);
    }
    // The keypad and function-key rows give plain numbers, which hold only while these two
    // constants keep these values.
    EXPECT_EQ(VKEY_RETURN, 4);
    EXPECT_EQ(VKEY_F1, 40);
}

// Each row checks two steps. x11ModifierFlags turns the X state into OS flags, and once these are
// stored, kavoCocoaGetKeyModifiers reports them in the framework's own bits. Shift with Caps Lock
// gives both flags, and the last row gives no flag at all.
TEST(X11Keys, EventStateReachesTheFrameworksModifierBits) {
    struct Case {
        unsigned state;
        unsigned flags;
        unsigned framework;
    } cases[] = {
        {ShiftMask | LockMask, kOsModifierShift | kOsModifierCapsLock, 0x10010},
        {Mod1Mask, kOsModifierOption, 0x40},
        {Mod4Mask, kOsModifierCommand, 0x20},
        {ControlMask, kOsModifierControl, 0x80},
        {Mod2Mask | Button1Mask, 0, 0}, // Num Lock and buttons are no modifier keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(x11ModifierFlags(c.state), c.flags);
        // The stored flags are what the next line reads back, so the store has to come first.
        osSetKeyModifierFlags(x11ModifierFlags(c.state));
        EXPECT_EQ(kavoCocoaGetKeyModifiers(), c.framework);
    }
    // Leaves the stored flags at zero for later tests, whatever the rows set.
    osSetKeyModifierFlags(0);
}
