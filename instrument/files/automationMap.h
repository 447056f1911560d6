#pragma once

// The host automation map of the process: for each host parameter the internal parameter index +
// 1 that it drives, 0 when the slot is unassigned; and the other way round, for each internal
// parameter the host parameter + 1 that drives it, 0 none. Both are loaded and edited together with
// the controller assignments; until those exist every slot is unassigned.

#include "instrument/state/paramSpace.h"

#include <cstdint>

inline constexpr int numHostParams = 128;

extern int32_t AUTOMATION_PRM[numHostParams];
extern int32_t AUTOMATION_IDX[prm::numParams];
