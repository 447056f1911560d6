#include "instrument/files/automationMap.h"

int32_t AUTOMATION_PRM[numHostParams] = {};
int32_t AUTOMATION_IDX[prm::numParams] = {};
