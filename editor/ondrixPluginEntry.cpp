// The factory of the plug-in library that hosts load (Ondrix.so): every instance is an Ondrix
// with its editor, which the instance makes at the host's open request.
#include "editor/Ondrix_Editor.h"
#include "instrument/editorLink.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/ondrixInstance.h"
#include "platform/vst24/vstEntry.h"

// The identity says its four characters as a number, without the host's header.
static_assert(kOndrixUniqueId == vstFourCC('Z', 'M', 'K', 'T'));

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    // Installed before the first instance exists; the same factory every time after.
    setEditorFactory(&makeOndrixEditor);
    return newOndrixInstance(hostCallback);
}
