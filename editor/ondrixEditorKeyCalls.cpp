// The operations of other pages that the computer keys call. Until a page is built, its
// operations change nothing, so that a key meant for it is harmless; each page replaces its own.
#include "editor/Ondrix_Editor.h"
