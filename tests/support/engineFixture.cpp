#include "tests/support/engineFixture.h"

#include "tests/support/callRecord.h"

#include <bit>
#include <future>
#include <string>

float tEditorNote::asFloat() const {
    return std::bit_cast<float>(static_cast<uint32_t>(value));
}

void tEditorNotes::add(int index, void* value) {
    std::lock_guard guard(lock);
    list.push_back({index, reinterpret_cast<uintptr_t>(value)});
}

std::vector<tEditorNote> tEditorNotes::entries() const {
    std::lock_guard guard(lock);
    return list;
}

void tEditorNotes::clear() {
    std::lock_guard guard(lock);
    list.clear();
}

int tPatchNotingOndrix::loadPatch(int ch, int c, int p) {
    noteCall(this,
             "loadPatch(" + std::to_string(ch) + "," + std::to_string(c) + "," + std::to_string(p) + ")");
    return Ondrix::loadPatch(ch, c, p);
}

AEffect* patchNotingEntry(audioMasterCallback hostCallback) {
    auto* instrument = new tPatchNotingOndrix(hostCallback);
    if (instrument->constructorFailed) {
        delete instrument;
        return nullptr;
    }
    return instrument->getAeffect();
}

tEngineInstance::tEngineInstance(VstHost::EntryPoint entry) {
    if (!host.loadLinked(entry, "the linked instrument")) return;
    instrument = static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object));
    instrument->setEditor(new tEditorRecorder(notes));
}

tEngineInstance::~tEngineInstance() {
    close();
}

void tEngineEditorRecorder::addParamChange(int index, float value) {
    Ondrix_Editor::addParamChange(index, value);
    notes->add(index, reinterpret_cast<void*>(static_cast<uintptr_t>(std::bit_cast<uint32_t>(value))));
}

void tEngineInstance::openEditor() {
    // The instance owns its editor, as it owns the one the host's open request creates.
    delete instrument->editor;
    engineEditor = new tEngineEditorRecorder(notes);
    instrument->editor = engineEditor;
}

void tEngineInstance::close() {
    host.unload();
    instrument = nullptr;
    engineEditor = nullptr;
}

void EngineTest::SetUp() {
    instance = makeInstance();
    ASSERT_TRUE(instance->built()) << instance->error();
}

std::unique_ptr<tEngineInstance> EngineTest::makeInstance(VstHost::EntryPoint entry) {
    return std::make_unique<tEngineInstance>(entry);
}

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
    static constexpr auto member = &tInstanceLockOf::instanceLock;
};
} // namespace

kavoSyncCritical& instanceLockOf(Ondrix& engine) {
    return engine.*tInstanceLockOf::member;
}
