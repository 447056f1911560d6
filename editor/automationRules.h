// Which parameters the assignment menu offers: those that a MIDI controller or a host slot can
// sensibly drive. Settings that choose from a list, reshape the channel or name a note of the
// sequencer take none. The dispatch asks before it opens the menu on a right click, and the menu
// itself refuses the same parameters. Pure: the caller gives the channel's mode.
#pragma once

// Whether the parameter at `index` (a parameter index, or one of the keyboard strip's panic and
// audition buttons) takes the menu. `mode` is the mode (0 melody, 1 drum) of the index's own
// channel; it matters only for the melody and drum parameters, and any other mode takes none.
bool acceptsAutomationMenu(int index, int mode);
