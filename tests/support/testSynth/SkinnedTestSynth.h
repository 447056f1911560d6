// The test synthesizer's skinned variant: an instrument on the framework's shell with the skinned
// test editor (tests/support/skinnedTestEditor.h), so that the editor's audio clock and host
// callback are the shell's. It plays nothing: its outputs are silent. The host's suspend and resume
// reach the editor from the host's thread under the instance lock, as an instrument's do.
// Built as the plug-in library ondrix-test-synth-skinned, and linked into tests that build it
// through tEditorHost::loadEffect(&SkinnedTestSynth::build).
#pragma once

#include "framework/shell/kavoVSTInstrument.h"

class tSkinnedTestEditor;

class SkinnedTestSynth : public kavoVSTInstrument {
public:
    static constexpr int32_t kUniqueId = vstFourCC('O', 't', 's', 'k');
    static constexpr int32_t kOutputs = 4;

    explicit SkinnedTestSynth(audioMasterCallback hostCallback);

    // A new instance, or null when the shell could not build it.
    static AudioEffect* build(audioMasterCallback hostCallback);
    // The editor of an instance built here; null for any other plug-in.
    static tSkinnedTestEditor* editorOf(AudioEffect* effect);

protected:
    void doSuspend() override;
    void doResume() override;
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

private:
    tSkinnedTestEditor* skinnedEditor;
};
