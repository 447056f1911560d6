// The factory of the plug-in library that hosts load (Ondrix.so): every instance is an Ondrix
// with its editor, which the instance makes at the host's open request.
#include "editor/Ondrix_Editor.h"
#include "instrument/editorLink.h"
#include "instrument/ondrixInstance.h"
#include "platform/vst24/vstEntry.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    // Installed before the first instance exists; the same factory every time after.
    setEditorFactory(&makeOndrixEditor);
    return newOndrixInstance(hostCallback);
}
