#pragma once

#include "framework/core/kavoSyncCritical.h"

// Guards the process-wide configuration record. Re-entrant, and always taken after an
// instance's own lock, never before it. Every block holds it, so it is never destroyed.
extern kavoProcessLock syncConfig;
