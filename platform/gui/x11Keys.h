// The X11 keyboard as the kit sees it: key symbols and modifier state turned into the key codes
// editors receive and into the platform's modifier flags. Pure functions, usable without a display.
#pragma once

#include "platform/vst24/AEffect.h"

namespace VSTGUI {

// A key event's key code: keysym is the symbol as typed (Shift and Caps Lock applied), state the
// event's modifier mask. Letters come lower case whatever Shift and Caps Lock say, other printable
// keys as typed, keys without a character as a virtual key; the modifier bits say which of Shift,
// Alt (Mod1), Super (Mod4) and Control are held. A key with neither (a modifier key itself, an
// unknown function key) gives character 0 and virtual key 0.
VstKeyCode x11KeyCode(unsigned long keysym, unsigned state);
// The Unicode character of a printable key symbol as typed, 0 for none.
int32_t x11Character(unsigned long keysym);

// The platform modifier flags (kOsModifier*) of an X event's modifier mask.
unsigned x11ModifierFlags(unsigned state);

} // namespace VSTGUI
