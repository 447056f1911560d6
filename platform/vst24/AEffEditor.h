// The editor the host drives: its window rectangle, open and close on a parent window the host
// gives, idle time, keys and the mouse wheel. A drawing kit derives from it.
#pragma once

#include "platform/vst24/AEffect.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // *rect := the editor's own rectangle, which stays valid while the editor lives.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // parent: the host's window that the editor's window goes into.
    virtual bool open(void* parent) {
        systemWindow = parent;
        return true;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    // True when the editor used the key; the host passes an unused key on.
    virtual bool onKeyDown(VstKeyCode& key) {
        (void)key;
        return false;
    }
    virtual bool onKeyUp(VstKeyCode& key) {
        (void)key;
        return false;
    }
    // distance: wheel steps, positive away from the user. True when the editor used it.
    virtual bool onWheel(float distance) {
        (void)distance;
        return false;
    }
    virtual bool setKnobMode(int32_t mode) {
        (void)mode;
        return false;
    }

    AudioEffect* getEffect() const { return effect; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
