// The kit's host editor that makes itself the plug-in's editor as it is built: the plug-in then
// shows the host that it has an editor, owns this object and deletes it when it goes.
#pragma once

#include "platform/gui/AEffGUIEditor.h"
#include "platform/vst24/AudioEffect.h"

class AEffGUIEditor2 : public AEffGUIEditor {
public:
    explicit AEffGUIEditor2(AudioEffect* effect) : AEffGUIEditor(effect) {
        if (effect) effect->setEditor(this);
    }
};
