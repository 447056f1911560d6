#pragma once

#include "effects/effectSlots.h"

// Replaces the effect of an insert slot by a new effect of `type`, also when the slot already
// holds that type (the processing state is lost and the smoothed values restart from the
// middle). A separator number makes the kind that follows it; a number outside the kinds makes
// a plain CIFX that passes audio unchanged. The slot's type field takes the number actually
// made. The new effect is initialised only while the slot is on. Always returns true.
bool _setIFX(tIFX* slot, int type);
