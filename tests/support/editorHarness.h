#pragma once

// The editor base's fixture, for the tests of the editor framework and the editors built on it:
// a plug-in built in the test through the in-process host, and an editor of it that is a
// kavoVSTEditorBase and the host's AEffEditor at once, with a settable rectangle, a real window
// wrapper over a memory view, and a record of every entry the queue hands to applyParamChange.
// Needs no display.
//
//     tEditorHost host;
//     ASSERT_TRUE(host.loadEffect());                 // a tEditorTestEffect, or loadEffect(build)
//     auto* editor = new tTestEditor(host.plugin(), 745, 595, 100); // owned by the plug-in
//     editor->open(&parent);                          // entries are accepted from here on
//     editor->addParamChange(3, 0.5f);
//     editor->idle();                                 // the drain: editor->applied holds {3, 0.5}
//     host.processReplacing(64);                      // a block through the record's slot
//     host.calls(audioMasterSizeWindow);              // what updateWindowSize asked the host

#include "editor-framework/kavoVSTEditorBase.h"
#include "platform/os/osView.h"
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/AudioEffectX.h"
#include "tests/support/InProcessHost.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace VSTGUI {
class CControl;
}

// A plug-in of two outputs and a few parameters; a block or a parameter change through the
// record runs the test's hooks, inside the host's audio call.
class tEditorTestEffect : public AudioEffectX {
public:
    explicit tEditorTestEffect(audioMasterCallback hostCallback, int32_t paramCount = 4);

    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;

    std::function<void()> onBlock;
    std::function<void(int32_t index, float value)> onParameter;
};

// The in-process host with a plug-in linked into the test.
class tEditorHost : public InProcessHost {
public:
    using Build = std::function<AudioEffect*(audioMasterCallback)>;

    ~tEditorHost() override;
    // Builds the plug-in through an entry point, as a host loads one: a tEditorTestEffect, or
    // what build makes. False when no plug-in came back.
    bool loadEffect();
    bool loadEffect(Build build);
    // The plug-in object behind the record; null before loadEffect.
    AudioEffect* plugin() const;
};

// The test editor. Its constructor makes it the plug-in's editor, which owns and deletes it.
class tTestEditor : public AEffEditor, public kavoVSTEditorBase {
public:
    struct Applied {
        int index;
        void* value;
        float asFloat() const;
    };

    tTestEditor(AudioEffect* effect, int width, int height, int parameterCount);
    ~tTestEditor() override;

    // The host's side. open sets up the window wrapper over the memory view (resized to the
    // rectangle) and accepts entries; close refuses them, drops the pending ones and deletes the
    // wrapper; idle drains the queue.
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;

    bool doOpen(void* parent) override;
    // Records the entry, runs onApply, then the base's application to the controls.
    void applyParamChange(int index, void* value) override;

    // The editor rectangle the host reads, from the origin.
    void setRect(int width, int height);
    // Registers a control of the kit (not owned), as the control factories do.
    void addControl(VSTGUI::CControl* control);
    kavoWnd* windowWrapper() const { return window; }
    // The queue's lock, for tests that hold a producer inside addParamChange.
    kavoSyncCritical& queueLock() { return lock; }
    OsMemoryView& view() { return memoryView; }

    std::vector<Applied> applied;
    // The indexes of the applied entries, in order.
    std::vector<int> appliedIndexes() const;
    std::function<void(int index, void* value)> onApply;

private:
    ERect editorRect{};
    OsMemoryView memoryView;
};
