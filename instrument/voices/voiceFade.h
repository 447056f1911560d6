#pragma once

// How a voice of either renderer ends before its envelope does: faded out within 16 samples (a
// stolen voice, a choked drum, notes off), or silenced at once when its sample has run out. Either
// way the voice is left in its release at position 0, where the block loop removes it.

#include "instrument/voices/poly.h"

// One sub-block of a voice's fade of 16 samples: the first call starts it from the present level;
// the position runs down so that the voice is removed once the level has reached 0.
void fadeVoiceProcess(tPoly& voice, int count);

// Silences a voice at once and marks it for removal after this sub-block: what happens when its
// oscillators have run out.
void killVoice(tPoly& voice);
