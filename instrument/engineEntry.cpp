// The factory of programs that link the engine without its editor (the tests, the fuzz targets,
// the benchmarks): every instance is an Ondrix, and none offers an editor unless the program
// installs an editor factory itself.
#include "instrument/ondrixInstance.h"
#include "platform/vst24/vstEntry.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return newOndrixInstance(hostCallback);
}
