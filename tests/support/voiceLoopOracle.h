#pragma once

// The reference for the renderers' per-sample voice loops: a frozen copy of the scalar loops of a
// melody and a drum voice, one voice after another in double-precision filters, as they were before
// the voices were rendered side by side. Any faster form is held to the sound of this one; it is
// never built into the plug-in.

#include "instrument/render/voiceLoops.h"

namespace voiceOracle {

// As renderMelodyVoiceLoop.
bool renderMelodyVoice(const tMelodyVoiceRun& run, bool both, int stages, bool ramp, float* out, int count);

// As renderDrumVoiceLoop.
void renderDrumVoice(tPoly& v, tDrumVoiceRun& run, bool reverse, bool sends, bool sweep, int count);

} // namespace voiceOracle
