/*
 * Builds the skinned test instrument on the framework's shell, forwards the host's suspend and
 * resume to its skinned editor and writes silence to every output. build is the factory that
 * throws away an instance whose construction failed. editorOf finds that editor again from a bare
 * effect pointer.
 */
#include "tests/support/testSynth/SkinnedTestSynth.h"

#include "tests/support/skinnedTestEditor.h"

#include <cstring>

SkinnedTestSynth::SkinnedTestSynth(audioMasterCallback hostCallback)
    : kavoVSTInstrument(hostCallback, 1, skinnedTestLayout::kParamCount, 0, kOutputs, "Kestrova",
                        "Test Synth Skinned", 0x01000000, kUniqueId),
      // Registers itself as this plug-in's editor, which the shell deletes.
      skinnedEditor(new tSkinnedTestEditor(this)) {}

AudioEffect* SkinnedTestSynth::build(audioMasterCallback hostCallback) {
    auto* synth = new SkinnedTestSynth(hostCallback);
    // constructorFailed comes from the shell's base class; the half-built instance is deleted
    // here, so a caller gets either a working synth or null.
    if (!synth->constructorFailed) return synth;
    delete synth;
    return nullptr;
}

tSkinnedTestEditor* SkinnedTestSynth::editorOf(AudioEffect* effect) {
    // An effect of any other class yields null from the cast, so no editor is handed out for it.
    auto* synth = dynamic_cast<SkinnedTestSynth*>(effect);
    return synth ? synth->skinnedEditor : nullptr;
}

void SkinnedTestSynth::doSuspend() {
    skinnedEditor->suspend();
}

void SkinnedTestSynth::doResume() {
    skinnedEditor->resume();
}

void SkinnedTestSynth::doProcessReplacing(float**, float** outputs, int32_t sampleFrames) {
    for (int32_t i = 0; i < kOutputs; ++i)
        std::memset(outputs[i], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
}
