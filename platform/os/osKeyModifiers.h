// The state of the keyboard's modifier keys, as the window system last reported it.
//
// The flags have the values the platform's event services publish for its modifier flags. The
// window-system layer (and tests) set the state; anyone may read it from any thread.
#pragma once

inline constexpr unsigned kOsModifierCapsLock = 1u << 16; // the lock is on
inline constexpr unsigned kOsModifierShift = 1u << 17;
inline constexpr unsigned kOsModifierControl = 1u << 18;
inline constexpr unsigned kOsModifierOption = 1u << 19;
inline constexpr unsigned kOsModifierCommand = 1u << 20;

unsigned osKeyModifierFlags();
void osSetKeyModifierFlags(unsigned flags);
