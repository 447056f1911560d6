#include "editor-framework/kavoVSTEditorBase.h"

#include "framework/core/kavoLog.h"
#include "framework/platform/kavoWnd.h"
#include "platform/gui/CControl.h"
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/AudioEffectX.h"
#include "platform/vst24/vstAudioCall.h"

#include <cstring>
#include <new>

kavoVSTEditorBase::kavoVSTEditorBase(int width, int height, AudioEffect* effect, int parameterCount)
    : effect(effect), width(width), height(height) {
    const int parameters = parameterCount < 1 ? 1 : parameterCount;
    capacity = parameters > kMaxGrowingCapacity ? 4 * kMaxGrowingCapacity : 4 * parameters;
    queue = new ParamChange[static_cast<std::size_t>(capacity)]();
}

kavoVSTEditorBase::~kavoVSTEditorBase() {
    delete window;
    delete[] queue;
}

// ---- The queue ----------------------------------------------------------------------------------

void kavoVSTEditorBase::resetParamChanges() {
    kavoSyncScope hold(lock);
    pending = 0;
}

void kavoVSTEditorBase::addParamChange(int index, void* value) {
    if (index < 0 || !windowOpen.load(std::memory_order_acquire)) return;
    kavoSyncScope hold(lock);
    // Closing clears the flag before it drops the queue under this lock: an entry that passed the
    // first test while the window closed must not wait here for the next open.
    if (!windowOpen.load(std::memory_order_acquire)) return;
    // Inside a host's audio call a full queue neither allocates nor logs: the audio thread must
    // not wait on the heap or the log file. The oldest entry makes room, and the next drain, on
    // the user-interface thread, reports the loss and grows.
    if (pending >= capacity && capacity <= kMaxGrowingCapacity && !vstInAudioCall() && !growQueue()) return;
    storeEntry(index, value);
}

void kavoVSTEditorBase::addParamChange(int index, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    addParamChange(index, reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
}

bool kavoVSTEditorBase::growQueue() {
    const int grown = capacity * 2;
    auto* fresh = new (std::nothrow) ParamChange[static_cast<std::size_t>(grown)]();
    if (!fresh) {
        __log(4, true, "failed to realloc param changes UI : %d -> %d", capacity, grown);
        return false;
    }
    int from = writePosition - pending;
    if (from < 0) from += capacity;
    for (int i = 0; i < pending; ++i)
        fresh[i] = queue[(from + i) % capacity];
    delete[] queue;
    queue = fresh;
    writePosition = pending;
    __log(3, true, "realloc param changes UI : %d -> %d", capacity, grown);
    capacity = grown;
    return true;
}

void kavoVSTEditorBase::storeEntry(int index, void* value) {
    if (writePosition >= capacity) writePosition = 0;
    queue[writePosition++] = ParamChange{index, value};
    // In a full queue the slot just written held the oldest entry.
    if (pending < capacity)
        ++pending;
    else
        ++lostEntries;
}

void kavoVSTEditorBase::doIdleBefore() {
    int lost = 0;
    int budget = 0;
    {
        kavoSyncScope hold(lock);
        lost = lostEntries;
        lostEntries = 0;
        // The burst that overflowed the queue is likely to come again: make room for it now,
        // on this thread, while the capacity still grows.
        if (lost > 0 && capacity <= kMaxGrowingCapacity) growQueue();
        budget = capacity;
    }
    if (lost > 0) __log(3, true, "param changes UI lost while full : %d", lost);

    for (int applied = 0; applied < budget; ++applied) {
        ParamChange entry{};
        {
            kavoSyncScope hold(lock);
            if (pending < 1) break;
            int oldest = writePosition - pending;
            if (oldest < 0) oldest += capacity;
            entry = queue[oldest];
            // Taken out before it is applied, so that a full queue overwriting its oldest slot
            // meanwhile loses that slot's entry and not the one after it.
            --pending;
        }
        applyParamChange(entry.index, entry.value);
    }
    // What the lost entries said is unknown, and the oldest may have been a real change: after
    // the newer entries, the editor reads what it shows from the source again.
    if (lost > 0) refreshAfterLostChanges();
}

void kavoVSTEditorBase::refreshAfterLostChanges() {}

void kavoVSTEditorBase::applyParamChange(int index, void* value) {
    float v = 0.0f;
    if (value) {
        const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
        std::memcpy(&v, &bits, sizeof v);
    }
    doSetParameter(index, v);
}

int kavoVSTEditorBase::getParamChangeCapacity() {
    kavoSyncScope hold(lock);
    return capacity;
}

int kavoVSTEditorBase::getPendingParamChanges() {
    kavoSyncScope hold(lock);
    return pending;
}

// ---- The window ---------------------------------------------------------------------------------

void kavoVSTEditorBase::openWindow(kavoWnd* wrapper) {
    delete window;
    window = wrapper;
    windowOpen.store(wrapper != nullptr, std::memory_order_release);
}

void kavoVSTEditorBase::closeWindow() {
    windowOpen.store(false, std::memory_order_release);
    doClose();
    delete window;
    window = nullptr;
}

bool kavoVSTEditorBase::updateWindowSize() {
    if (!effect || !window) return false;
    AEffEditor* editor = effect->getEditor();
    ERect* rect = nullptr;
    if (!editor || !editor->getRect(&rect) || !rect) return false;
    const int64_t w = rect->right - rect->left;
    const int64_t h = rect->bottom - rect->top;
    if (w == lastWidth && h == lastHeight) return false;
    lastWidth = w;
    lastHeight = h;
    window->setSize(static_cast<int>(w), static_cast<int>(h));
    auto* host = dynamic_cast<AudioEffectX*>(effect);
    return host && host->sizeWindow(static_cast<int32_t>(w), static_cast<int32_t>(h));
}

// ---- Hooks --------------------------------------------------------------------------------------

void kavoVSTEditorBase::doBeforeOpen(void*) {}

bool kavoVSTEditorBase::doOpen(void*) {
    return false;
}

void kavoVSTEditorBase::doClose() {
    resetParamChanges();
}

void kavoVSTEditorBase::doIdleAfter(float) {}
void kavoVSTEditorBase::doSuspend() {}
void kavoVSTEditorBase::doResume() {}

bool kavoVSTEditorBase::doOnKeyDown(VstKeyCode&, bool, bool, bool, bool) {
    return false;
}

bool kavoVSTEditorBase::doOnKeyUp(VstKeyCode&, bool, bool, bool, bool) {
    return false;
}

void kavoVSTEditorBase::doValueChanged(VSTGUI::CControl*, int*, float*) {}

void kavoVSTEditorBase::doBeginEdit(int) {
    ++editDepth;
}

void kavoVSTEditorBase::doEndEdit(int) {
    if (editDepth > 0) --editDepth;
}

// ---- The registry -------------------------------------------------------------------------------

void kavoVSTEditorBase::onCreated() {
    controls.fit();
    sortedControls = controls;
    sortedControls.sort();
}

int kavoVSTEditorBase::findControl(int tag) {
    int lower = 0;
    int upper = sortedControls.len() - 1;
    while (upper >= lower) {
        const int middle = lower + (upper - lower) / 2;
        const int found = sortedControls.getItem(middle)->getIndex();
        if (found == tag) return middle;
        if (found > tag)
            upper = middle - 1;
        else
            lower = middle + 1;
    }
    return -1;
}

namespace {

// The control at a position of the sorted registry when it carries the tag, else null.
VSTGUI::CControl* controlAt(const ferolSortableArray<kavoVGControl>& sorted, int i, int tag) {
    if (i < 0 || i >= sorted.len()) return nullptr;
    const kavoVGControl* record = sorted.getItem(i);
    return record->getControl() && record->getIndex() == tag ? record->getControl() : nullptr;
}

// Applies an operation by position from a found position outward, both ways, as long as the tag
// still matches: records of one tag stand together.
template <typename Operation> void forEachOfTag(int found, int count, Operation operation) {
    if (found < 0) return;
    for (int i = found; i >= 0 && operation(i); --i) {
    }
    for (int i = found + 1; i < count && operation(i); ++i) {
    }
}

} // namespace

float kavoVSTEditorBase::getControlValue(int i, int tag) {
    VSTGUI::CControl* control = controlAt(sortedControls, i, tag);
    return control ? control->getValue() : 0.0f;
}

bool kavoVSTEditorBase::setControlValue(int i, int tag, float value) {
    VSTGUI::CControl* control = controlAt(sortedControls, i, tag);
    if (!control) return false;
    control->setValue(value);
    return true;
}

bool kavoVSTEditorBase::setControlVisible(int i, int tag, bool visible) {
    VSTGUI::CControl* control = controlAt(sortedControls, i, tag);
    if (!control) return false;
    control->setVisible(visible);
    return true;
}

float kavoVSTEditorBase::doGetParameter(int tag) {
    const int found = findControl(tag);
    return found < 0 ? 0.0f : getControlValue(found, tag);
}

void kavoVSTEditorBase::doSetParameter(int tag, float value) {
    forEachOfTag(findControl(tag), sortedControls.len(),
                 [&](int i) { return setControlValue(i, tag, value); });
}

void kavoVSTEditorBase::setControlsVisible(int tag, bool visible) {
    forEachOfTag(findControl(tag), sortedControls.len(),
                 [&](int i) { return setControlVisible(i, tag, visible); });
}
