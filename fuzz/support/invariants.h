#pragma once

// The cheap checks the targets run after a reader: what outside data may never leave behind.
// Each aborts through fuzz::fail on a violation.

struct tProgram;

namespace fuzz {

// Every stored value finite and within 0..1, the program's and the channels' names terminated,
// the edited channel 0..15.
void checkProgram(const tProgram& program);

// Every loaded sample's loop start lies within its frames, and a sample with frames has its data.
void checkSamples();

// Every colour of the loaded patch categories and their patches is one of the nine, 0..8.
void checkPatchColours();

// Every loaded patch has what its loaders promise: 1..16 channels of 1..1,789 values, 0..9
// global values, terminated names, every category at most 128 patches.
void checkPatchList();

// Every controller assignment names a source code 0..131, and the host automation map and its
// inverse name parameters that exist.
void checkAutomationMaps();

} // namespace fuzz
