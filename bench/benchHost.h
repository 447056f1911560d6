#pragma once

// The host of the benchmarks that drive a whole instance: it answers only its version, so the
// instance sees no time information and every output connected.

#include "platform/vst24/VstHost.h"

using tBenchHost = VstVersionHost;
