// Which parameters the assignment menu offers: those that a MIDI controller or a host slot can
// sensibly drive. Settings that choose from a list, reshape the channel or name a note of the
// sequencer take none. The dispatch asks before it opens the menu on a right click, and the menu
// itself refuses the same parameters. Pure: the caller gives the channel's mode.
#pragma once

#include "instrument/midi/midiAssign.h"

// Whether the parameter at `index` (a parameter index, or one of the keyboard strip's panic and
// audition buttons) takes the menu. `mode` is the mode (0 melody, 1 drum) of the index's own
// channel; it matters only for the melody and drum parameters, and any other mode takes none.
bool acceptsAutomationMenu(int index, int mode);

// The controller-assignment entry of a parameter: its table (a row of learnCount), its position
// in that table, and the parameter index that the engine's registrations take for it (the
// table's base + position: a channel's local index for the channel, sequencer and mode tables).
struct tAssignEntry {
    tLearnTable table = learnGL;
    int entry = 0;
    int index = 0;
};

// The entry of the parameter at `index`, by its group: globals, channel common values, sequencer
// settings and lanes (by the parameter's own local index, so each lane keeps its own), melody or
// drum values in the row of `mode` (a drum slot value by its own slot), the panic and audition
// buttons. False, and *out as it was, for a parameter without an entry. The menu and the overlay
// both ask here; only the menu also refuses what acceptsAutomationMenu refuses.
bool assignEntryOf(int index, int mode, tAssignEntry* out);
