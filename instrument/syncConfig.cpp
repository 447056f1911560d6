#include "instrument/syncConfig.h"

kavoSyncCritical syncConfig;
