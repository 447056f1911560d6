#pragma once

// Drum-slot files (".pds"): the 17 values of one drum slot, 69 bytes. Byte 0 is the byte-order
// mark of the machine that wrote it ('L' here), then the 17 values as f32 in that machine's order:
// "Osc.Wave", "Osc.Reverse", "Osc.Semitone", "Osc.Finetone", "Filter.Cutoff",
// "Filter.Resonance", "Filter.Vel.Amount", "Amp.Volume", "Amp.Pan", "Amp.Env.A", "Amp.Env.R",
// "Amp.Env.Hold", "Amp.Env.Vel.Amount", "Mute Group", "To IFX", "SFX.Chorus", "SFX.Reverb".
// The file carries no identification and no version; the values are raw, so whoever applies them
// sends each through the engine's value gate.

#include "framework/core/kavoStr.h"
#include "instrument/files/byteWriter.h"
#include "instrument/state/paramSpace.h"

#include <array>
#include <cstddef>

using tDrumSlotValues = std::array<float, prm::drumSlotSize>;

inline constexpr std::size_t drumSlotFileSize = 1 + prm::drumSlotSize * sizeof(float);

// The file's bytes for the values, in the given byte order with its mark.
tByteImage drumSlotImage(const tDrumSlotValues& values, tByteOrder order = tByteOrder::machine);

// Reads the first 69 bytes of the file at path (more are ignored): 0 with the values, each
// reversed when the mark is not this machine's; 3 when the file cannot be opened, 6 when it holds
// fewer bytes. values changes only with 0.
int readDrumSlot(const kavoStr& path, tDrumSlotValues* values);

// Writes the values in this machine's order through the safe writer: 0, or 3 when the file cannot
// be created or written (an old file then stays as it was).
int writeDrumSlot(const kavoStr& path, const tDrumSlotValues& values);
