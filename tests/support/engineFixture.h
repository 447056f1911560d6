#pragma once

// An Ondrix for the engine's tests, built as a host builds one: through the plug-in's entry point
// by the in-process host, so it lives on the heap (it is over a megabyte: never on a stack). The
// tests link the engine-only entry, which installs no editor factory, so the host's open request
// makes no instrument editor; in its place the shell's editor is a recorder that keeps, in order,
// every change the shell sends toward the editor, and shows the host an editor. A test gives the
// instrument an editor of its own by installing a factory (tEditorFactoryScope) or with
// openEditor. The fixture keeps the user and application folders in a temporary folder.

#include "framework/shell/kavoVSTParamQueue.h"
#include "instrument/Ondrix.h"
#include "instrument/editorLink.h"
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
    const std::shared_ptr<tEditorNotes>& record() const { return notes; }

private:
    std::shared_ptr<tEditorNotes> notes;
};

// The instrument's own editor in the tests, on the engine's link (instrument/editorLink.h): it
// counts the engine's calls, and the values the engine re-sends to it join `notes` (the shell
// recorder's), so that their order among the shell's changes shows.
class tEngineEditorRecorder : public tEditorLink {
public:
    tEngineEditorRecorder() = default;
    explicit tEngineEditorRecorder(Ondrix* instrument, std::shared_ptr<tEditorNotes> notes = nullptr)
        : instrument(instrument), notes(std::move(notes)) {}
    ~tEngineEditorRecorder() override;

    void resetParamChanges() override { ++resetParamChangesCalls; }
    void updateGlobalParams() override { ++updateGlobalParamsCalls; }
    void addParamChange(int index, float value) override;
    void suspend() override { ++suspendCalls; }
    void resume() override { ++resumeCalls; }

    // Starts every call count from 0 again.
    void clearCounts();
    // Recorders deleted in the process so far: a test compares the count before and after.
    static int deletions();

    Ondrix* const instrument = nullptr;
    int resetParamChangesCalls = 0;
    int updateGlobalParamsCalls = 0;
    int addParamChangeCalls = 0;
    int suspendCalls = 0;
    int resumeCalls = 0;

protected:
    std::shared_ptr<tEditorNotes> notes;
};

// The same recorder that is the host's editor too, as the instrument editor is: made, it takes
// the place of the shell's recorder (and its record), so every change the shell sends reaches it,
// and a program change's reset drops the entries it holds, as the editor's queue does. The
// instrument takes it back from the shell before deleting it.
class tHostEditorRecorder final : public tEngineEditorRecorder, public AEffEditor, public kavoVSTParamQueue {
public:
    explicit tHostEditorRecorder(Ondrix& instrument);
    using tEngineEditorRecorder::addParamChange;
    void addParamChange(int index, void* value) override { notes->add(index, value); }
    void resetParamChanges() override;
};

// Installs an editor factory while it lives, as a library with an editor does: the host's open
// request then gives each instance a recorder of the kind chosen. The factory before comes back
// afterwards. One object at a time.
//
//     tEditorFactoryScope editors;
//     instance->host.dispatch(effOpen);
//     EXPECT_EQ(instance->editor().suspendCalls, 0);
class tEditorFactoryScope {
public:
    enum class tKind {
        link,       // tEngineEditorRecorder: the engine's calls only, beside the shell's recorder
        hostEditor, // tHostEditorRecorder: the host's editor as well
    };
    explicit tEditorFactoryScope(tKind kind = tKind::link);
    ~tEditorFactoryScope();
    tEditorFactoryScope(const tEditorFactoryScope&) = delete;
    tEditorFactoryScope& operator=(const tEditorFactoryScope&) = delete;

    // Editors made while it lives.
    int made() const;

private:
    tEditorFactory previous;
};

class tEngineInstance {
public:
    // The shell's editor an instance starts with: the recorder of the changes sent toward the
    // editor, or none, for an instance whose host's open request makes an editor that takes the
    // shell's place itself (the instrument editor, editor/Ondrix_Editor.h).
    enum class tShellEditor { recorder, none };

    // Builds the instance through the entry point (a test may give one that builds a class derived
    // from Ondrix); built() tells whether that worked, error() why not.
    explicit tEngineInstance(VstHost::EntryPoint entry = &vstEnterPlugin,
                             tShellEditor shellEditor = tShellEditor::recorder);
    // Closes the instance if it is still open.
    ~tEngineInstance();
    tEngineInstance(const tEngineInstance&) = delete;
    tEngineInstance& operator=(const tEngineInstance&) = delete;

    bool built() const { return instrument != nullptr; }
    const std::string& error() const { return host.error(); }
    Ondrix& engine() { return *instrument; }
    // What the shell's recorder received; nothing without one.
    std::vector<tEditorNote> notifications() const { return notes->entries(); }
    void clearNotifications() { notes->clear(); }
    // The host's close request; the plug-in deletes itself.
    void close();
    // Gives the instance a recording editor in place of the one it has, if any, without the host's
    // open request; the instance keeps it and deletes it when it is closed.
    void openEditor();
    // The instance's editor: the one openEditor gave, or one a tEditorFactoryScope made.
    tEngineEditorRecorder& editor();

    InProcessHost host;

private:
    std::shared_ptr<tEditorNotes> notes = std::make_shared<tEditorNotes>();
    Ondrix* instrument = nullptr;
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
