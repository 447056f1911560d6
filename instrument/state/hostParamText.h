#pragma once

// The host's view of the parameters: 128 host parameters, each showing the internal parameter
// that the host automation map assigns to its slot.

#include "instrument/state/paramText.h"

#include <cstddef>

// The internal parameter that host parameter `slot` drives; -1 when the slot is out of range or
// unassigned. Read under syncConfig, so the answer is the map as some whole change left it.
int hostSlotParam(int slot);
// The host parameter that drives internal parameter `index`; -1 when the index is no stored
// parameter or owns no slot. Read under syncConfig.
int paramHostSlot(int index);

// The slot's name, "%03d:" and the parameter's full name cut to 59 characters, or "<not assigned>";
// written as at most `size` bytes with the terminating zero.
void hostParamName(const tParamEnv& env, int slot, char* text, std::size_t size);
