/*
 * Builds the engine's test instances and the recorders that stand in for editors. A
 * tEngineInstance loads the plug-in through InProcessHost and, unless told not to, gives the shell
 * a tEditorRecorder that shares the instance's notes. tEditorFactoryScope installs makeRecorder,
 * which makes either a plain link recorder or one that also becomes the host's editor; both write
 * into the shell recorder's notes when there is one. Counters at namespace scope let tests count
 * recorders made and deleted across instances, and lockIsFree and instanceLockOf let them inspect
 * the shell's instance lock.
 */
#include "tests/support/engineFixture.h"

#include "tests/support/callRecord.h"

#include <atomic>
#include <bit>
#include <future>
#include <string>

// value holds a float's bits in its low 32 bits; the cast drops the high bits and reinterprets the
// rest, so 0.5f stored by addParamChange reads back as 0.5f.
float tEditorNote::asFloat() const {
    return std::bit_cast<float>(static_cast<uint32_t>(value));
}

void tEditorNotes::add(int index, void* value) {
    std::lock_guard guard(lock);
    list.push_back({index, reinterpret_cast<uintptr_t>(value)});
}

// Returns a copy taken under the lock, so a caller can look at it while other threads keep adding.
std::vector<tEditorNote> tEditorNotes::entries() const {
    std::lock_guard guard(lock);
    return list;
}

void tEditorNotes::clear() {
    std::lock_guard guard(lock);
    list.clear();
}

int tPatchNotingOndrix::loadPatch(int ch, int c, int p) {
    // The note comes before the base load, so a request for a patch the banks lack still shows.
    noteCall(this,
             "loadPatch(" + std::to_string(ch) + "," + std::to_string(c) + "," + std::to_string(p) + ")");
    return Ondrix::loadPatch(ch, c, p);
}

AEffect* patchNotingEntry(audioMasterCallback hostCallback) {
    auto* instrument = new tPatchNotingOndrix(hostCallback);
    // A failed constructor gives the host a null AEffect, which it treats as a failed load.
    if (instrument->constructorFailed) {
        delete instrument;
        return nullptr;
    }
    return instrument->getAeffect();
}

tEngineInstance::tEngineInstance(VstHost::EntryPoint entry, tShellEditor shellEditor) {
    // On a failed load instrument stays null, so built() is false and error() holds the host's
    // message.
    if (!host.loadLinked(entry, "the linked instrument")) return;
    // The AEffect's object field holds the AudioEffect; the cast goes through that base to reach
    // the Ondrix.
    instrument = static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object));
    // The shell recorder shares notes with this instance, so notifications() reads what it
    // records.
    if (shellEditor == tShellEditor::recorder) instrument->setEditor(new tEditorRecorder(notes));
}

tEngineInstance::~tEngineInstance() {
    close();
}

namespace {

// deletions never resets, so tests compare counts before and after; recordersMade is zeroed by
// each tEditorFactoryScope.
std::atomic<int> recordersDeleted{0};
std::atomic<int> recordersMade{0};
// Read by makeRecorder, a plain function pointer that cannot carry the scope's choice itself.
tEditorFactoryScope::tKind factoryKind = tEditorFactoryScope::tKind::link;

// The record of the shell's recorder of the instance, if it has one.
std::shared_ptr<tEditorNotes> shellRecord(Ondrix& instrument) {
    const auto* shellEditor = dynamic_cast<tEditorRecorder*>(instrument.getEditor());
    return shellEditor ? shellEditor->record() : nullptr;
}

tEditorLink* makeRecorder(Ondrix& instrument) {
    ++recordersMade;
    if (factoryKind == tEditorFactoryScope::tKind::hostEditor) return new tHostEditorRecorder(instrument);
    return new tEngineEditorRecorder(&instrument, shellRecord(instrument));
}

} // namespace

tEngineEditorRecorder::~tEngineEditorRecorder() {
    ++recordersDeleted;
}

void tEngineEditorRecorder::addParamChange(int index, float value) {
    ++addParamChangeCalls;
    // Packs the float's bits into the pointer's low 32 bits, the same form the shell recorder
    // receives from the queue, so both kinds of entry compare alike in one list. Without notes,
    // only the count changes.
    if (notes)
        notes->add(index, reinterpret_cast<void*>(static_cast<uintptr_t>(std::bit_cast<uint32_t>(value))));
}

void tEngineEditorRecorder::clearCounts() {
    resetParamChangesCalls = 0;
    updateGlobalParamsCalls = 0;
    addParamChangeCalls = 0;
    suspendCalls = 0;
    resumeCalls = 0;
}

int tEngineEditorRecorder::deletions() {
    return recordersDeleted;
}

tHostEditorRecorder::tHostEditorRecorder(Ondrix& instrument)
    : tEngineEditorRecorder(&instrument, shellRecord(instrument)), AEffEditor(&instrument) {
    // In the shell recorder's place, with its record; without one, a record of its own.
    if (!notes) notes = std::make_shared<tEditorNotes>();
    // The base above has already taken the shell recorder's notes; deleting that recorder before
    // the base was built would have lost them.
    delete instrument.getEditor();
    instrument.setEditor(this);
}

void tHostEditorRecorder::resetParamChanges() {
    tEngineEditorRecorder::resetParamChanges();
    // Clears the shared record too, so entries sent before a program change no longer show.
    notes->clear();
}

tEditorFactoryScope::tEditorFactoryScope(tKind kind) {
    // The kind and the counter are set before the factory is installed, so the first editor it
    // makes already sees them.
    factoryKind = kind;
    recordersMade = 0;
    previous = setEditorFactory(&makeRecorder);
}

tEditorFactoryScope::~tEditorFactoryScope() {
    setEditorFactory(previous);
}

int tEditorFactoryScope::made() const {
    return recordersMade;
}

void tEngineInstance::openEditor() {
    // The instance owns its editor, as it owns the one the host's open request makes.
    delete instrument->editor;
    instrument->editor = new tEngineEditorRecorder(instrument, notes);
}

tEngineEditorRecorder& tEngineInstance::editor() {
    // Throws std::bad_cast when the instance's editor is not a tEngineEditorRecorder.
    return dynamic_cast<tEngineEditorRecorder&>(*instrument->editor);
}

void tEngineInstance::close() {
    host.unload();
    // The object is gone after unload, so the pointer is cleared and built() reports false.
    instrument = nullptr;
}

void EngineTest::SetUp() {
    instance = makeInstance();
    // An ASSERT failure in SetUp stops the test before its body runs.
    ASSERT_TRUE(instance->built()) << instance->error();
}

std::unique_ptr<tEngineInstance> EngineTest::makeInstance(VstHost::EntryPoint entry) {
    return std::make_unique<tEngineInstance>(entry);
}

// The try runs on a new thread because the lock re-enters on its owner; get() waits for it, and a
// lock the try took is released before it returns.
bool lockIsFree(kavoSyncCritical& lock) {
    return std::async(std::launch::async,
                      [&] {
                          if (!lock.tryEnter()) return false;
                          lock.leave();
                          return true;
                      })
        .get();
}

namespace {
struct tInstanceLockOf : Ondrix {
    // A derived class may form a pointer to the base's instanceLock; the pointer's type is a
    // member of Ondrix, so instanceLockOf applies it to any Ondrix without building a
    // tInstanceLockOf.
    static constexpr auto member = &tInstanceLockOf::instanceLock;
};
} // namespace

kavoSyncCritical& instanceLockOf(Ondrix& engine) {
    return engine.*tInstanceLockOf::member;
}
