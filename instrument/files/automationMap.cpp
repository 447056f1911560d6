#include "instrument/files/automationMap.h"

int32_t AUTOMATION_PRM[numHostParams] = {};
