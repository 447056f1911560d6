#pragma once

// An Ondrix for the engine's tests, built as a host builds one: through the plug-in's entry point
// by the in-process host, so it lives on the heap (it is over a megabyte: never on a stack). The
// shell's editor is a recorder that keeps, in order, every change the shell sends toward the
// editor; it shows the host an editor, which the instrument itself does not yet. The fixture
// keeps the user and application folders in a temporary folder.

#include "framework/shell/kavoVSTParamQueue.h"
#include "instrument/Ondrix.h"
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/InProcessHost.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One change sent toward the editor: a parameter index or editor event number and its
// pointer-sized value (a float's bits in the low 32 bits, an integer or four packed bytes).
struct tEditorNote {
    int index;
    uintptr_t value;

    float asFloat() const;
    bool operator==(const tEditorNote&) const = default;
};

// Changes in the order they came, from whichever thread sent them.
class tEditorNotes {
public:
    void add(int index, void* value);
    std::vector<tEditorNote> entries() const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<tEditorNote> list;
};

// The shell's editor in the tests: records the queue's entries and nothing else.
class tEditorRecorder final : public AEffEditor, public kavoVSTParamQueue {
public:
    explicit tEditorRecorder(std::shared_ptr<tEditorNotes> notes) : notes(std::move(notes)) {}
    void addParamChange(int index, void* value) override { notes->add(index, value); }

private:
    std::shared_ptr<tEditorNotes> notes;
};

// The instrument's own editor in the tests: the values the engine re-sends to it join the shell's
// changes in the same record, so that their order shows.
class tEngineEditorRecorder final : public Ondrix_Editor {
public:
    explicit tEngineEditorRecorder(std::shared_ptr<tEditorNotes> notes) : notes(std::move(notes)) {}
    void addParamChange(int index, float value) override;

private:
    std::shared_ptr<tEditorNotes> notes;
};

class tEngineInstance {
public:
    // Builds the instance through the entry point (a test may give one that builds a class derived
    // from Ondrix); built() tells whether that worked, error() why not.
    explicit tEngineInstance(VstHost::EntryPoint entry = &vstEnterPlugin);
    // Closes the instance if it is still open.
    ~tEngineInstance();
    tEngineInstance(const tEngineInstance&) = delete;
    tEngineInstance& operator=(const tEngineInstance&) = delete;

    bool built() const { return instrument != nullptr; }
    const std::string& error() const { return host.error(); }
    Ondrix& engine() { return *instrument; }
    std::vector<tEditorNote> notifications() const { return notes->entries(); }
    void clearNotifications() { notes->clear(); }
    // The host's close request; the plug-in deletes itself.
    void close();
    // Gives the instance a recording editor in place of the one it has, if any; the instance keeps
    // it and deletes it when it is closed.
    void openEditor();
    tEngineEditorRecorder& editor() { return *engineEditor; }

    InProcessHost host;

private:
    std::shared_ptr<tEditorNotes> notes = std::make_shared<tEditorNotes>();
    Ondrix* instrument = nullptr;
    tEngineEditorRecorder* engineEditor = nullptr; // owned by the instance
};

// An Ondrix that notes every patch load as "loadPatch(ch,c,p)" in the process-wide call record
// (tests/support/callRecord.h) before loading it, so that tests see which patches MIDI and the
// vendor commands asked for, whether or not the banks hold them.
class tPatchNotingOndrix : public Ondrix {
public:
    using Ondrix::Ondrix;
    int loadPatch(int ch, int c, int p) override;
};
// The entry point that builds one.
AEffect* patchNotingEntry(audioMasterCallback hostCallback);

// True when a thread other than the caller's can take the lock now; a try from the caller's own
// thread would pass through re-entry.
bool lockIsFree(kavoSyncCritical& lock);
// The shell's instance lock of the engine, for tests that look at whether it is held.
kavoSyncCritical& instanceLockOf(Ondrix& engine);

// A test with one instance, built before the test body runs. Further instances come from
// makeInstance(); the temporary folder outlives them all.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { instance.reset(); }

    static std::unique_ptr<tEngineInstance> makeInstance(VstHost::EntryPoint entry = &vstEnterPlugin);
    Ondrix& engine() { return instance->engine(); }

    tTempFolder temp;
    std::unique_ptr<tEngineInstance> instance;
};
