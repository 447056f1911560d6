// The operations of other pages that the computer keys call. Until a page is built, its
// operations change nothing, so that a key meant for it is harmless; each page replaces its own.
#include "editor/Ondrix_Editor.h"

#include "instrument/Ondrix.h"

void Ondrix_Editor::toggleAutomationMap() {}

void Ondrix_Editor::MIDIassignReset(bool) {}

// ---- Stand-ins for the setup page's assignment buttons -------------------------------------------
// The assignment menus replace these.

void Ondrix_Editor::MIDIassignClear() {}

void Ondrix_Editor::MIDIassignReport() {}
