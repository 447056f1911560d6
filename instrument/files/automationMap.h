#pragma once

// The host automation map of the process: for each host parameter the internal parameter index +
// 1 that it drives, 0 when the slot is unassigned. It is loaded and edited with the controller
// assignments; until those exist every slot is unassigned.

#include <cstdint>

inline constexpr int numHostParams = 128;

extern int32_t AUTOMATION_PRM[numHostParams];
