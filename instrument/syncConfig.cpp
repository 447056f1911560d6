/*
 * Defines the process-wide re-entrant lock that guards the shared configuration record.
 */
#include "instrument/syncConfig.h"

constinit kavoProcessLock syncConfig;
