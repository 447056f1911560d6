// What every editor keeps whatever it draws: the plug-in it belongs to, the open window's wrapper,
// its controls found by tag, how many control edits are under way, the size it last reported to
// the host, and a queue of parameter changes.
//
// Only the user-interface thread may touch a view, yet the engine reports from the audio thread
// and the host calls from any. So nothing outside reaches the views directly: a report goes into
// the queue as (index, value) from whichever thread makes it, and the user-interface thread
// drains the queue in the order it filled, first thing in each idle call (doIdleBefore). Everything
// else here belongs to the user-interface thread and takes no lock.
//
// Lock order: the editor lock is taken inside the engine's locks and before only the log lock.
// Nothing here calls the engine or applyParamChange while holding it.
#pragma once

#include "editor-framework/kavoVGControl.h"
#include "framework/core/ferolArray.h"
#include "framework/core/kavoSyncCritical.h"
#include "framework/shell/kavoVSTParamQueue.h"
#include "platform/vst24/AEffect.h"

#include <atomic>
#include <cstdint>

class AudioEffect;
class kavoWnd;
// An application object that a derived editor may keep; nothing here looks inside it.
class kavoGUI;

class kavoVSTEditorBase : public kavoVSTParamQueue {
public:
    // Capacities up to this one still double when the queue is full; a larger queue keeps its
    // size and loses its oldest entry instead.
    static constexpr int kMaxGrowingCapacity = 0xFFFFF;

    // width, height: the unscaled editor size in pixels. The queue starts with room for four
    // entries per parameter; a count below 1 counts as 1.
    kavoVSTEditorBase(int width, int height, AudioEffect* effect, int parameterCount);
    virtual ~kavoVSTEditorBase();

    kavoVSTEditorBase(const kavoVSTEditorBase&) = delete;
    kavoVSTEditorBase& operator=(const kavoVSTEditorBase&) = delete;

    virtual kavoGUI* getApp() { return application; }
    virtual void setApp(kavoGUI* app) { application = app; }

    // ---- The parameter-change queue (any thread) ------------------------------------------------
    // Drops every pending entry.
    virtual void resetParamChanges();
    // Queues one entry while the window is open; a negative index is ignored. A full queue grows
    // by doubling, except inside a host's audio call, where the oldest entry makes room and the
    // next drain reports the loss and grows.
    void addParamChange(int index, void* value) override;
    // A float travels as its bit pattern in the low 32 bits of the value.
    virtual void addParamChange(int index, float value);

    // ---- Hooks of the editor's life (user-interface thread) -------------------------------------
    // Indexes the registry by tag; call once, after the last control is registered.
    virtual void onCreated();
    virtual void doBeforeOpen(void* parent);
    // A derived editor opens its content here; the base refuses.
    virtual bool doOpen(void* parent);
    // Drops the pending parameter changes.
    virtual void doClose();
    // Applies the queued entries, oldest first: those pending at the start and those queued while
    // it runs, but at most as many as the queue held room for at the start, so that an entry that
    // queues another cannot keep the user-interface thread here; the rest waits for the next call.
    virtual void doIdleBefore();
    // Called by doIdleBefore, after its entries, when the queue lost entries since the last idle:
    // a derived editor reads every value it shows anew. The base shows nothing of its own.
    virtual void refreshAfterLostChanges();
    virtual void doIdleAfter(float elapsed);
    virtual void doSuspend();
    virtual void doResume();
    // True when the key was used.
    virtual bool doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command, bool control);
    virtual bool doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control);
    // The value of one control of the tag; 0 when none has it.
    virtual float doGetParameter(int tag);
    // Sets every control of the tag.
    virtual void doSetParameter(int tag, float value);
    // Every change a control reports passes here; tag and value may be changed for the caller.
    virtual void doValueChanged(VSTGUI::CControl* control, int* tag, float* value);
    virtual void doBeginEdit(int tag);
    // The depth never goes below 0.
    virtual void doEndEdit(int tag);
    // Shows one dequeued entry: every control of the index's tag takes the float of the value's
    // low 32 bits, or 0 for a null value.
    virtual void applyParamChange(int index, void* value);

    // ---- The registry (user-interface thread) ---------------------------------------------------
    // Position in the sorted controls of a control with the tag (any of them), -1 when none.
    virtual int findControl(int tag);
    // Operations at a position of the sorted controls; they act only when the control there has
    // the tag, and answer 0 or false otherwise.
    virtual float getControlValue(int i, int tag);
    virtual bool setControlValue(int i, int tag, float value);
    virtual void setControlsVisible(int tag, bool visible);
    virtual bool setControlVisible(int i, int tag, bool visible);
    // Passes a changed editor rectangle to the window and to the host; answers the host's answer,
    // false when nothing changed or there is no window, effect or rectangle.
    virtual bool updateWindowSize();

    // ---- Read-outs ------------------------------------------------------------------------------
    bool isWindowOpen() const { return windowOpen.load(std::memory_order_acquire); }
    int getEditDepth() const { return editDepth; }
    int getParamChangeCapacity();
    int getPendingParamChanges();

protected:
    // The window wrapper of a window just opened (owned from now on): entries are accepted.
    void openWindow(kavoWnd* wrapper);
    // Refuses entries from now on, calls doClose (which drops those pending) and deletes the
    // window wrapper. An entry racing this call is either dropped with the others or refused.
    void closeWindow();

    struct ParamChange {
        int32_t index;
        void* value;
    };

    // Guards the queue's storage, counts and lost entries. Held for a few fields at a time, and taken
    // for every change the audio thread queues and every one the idle takes out: whichever thread
    // is quickest gets in.
    kavoSyncCritical lock{kavoSyncTurns::quickest};
    kavoGUI* application = nullptr;
    AudioEffect* effect;
    kavoWnd* window = nullptr; // not null exactly while the window is open
    // Seconds of audio at the previous idle. Kept in double precision: a float clock after a day of
    // audio would see the time between two idle calls only in steps of several milliseconds.
    double lastIdleTime = 0.0;
    ferolSortableArray<kavoVGControl> controls;       // in order of registration
    ferolSortableArray<kavoVGControl> sortedControls; // by tag, from onCreated
    int editDepth = 0;
    ParamChange* queue = nullptr;
    int capacity = 0;
    int pending = 0;
    int writePosition = 0;
    int64_t lastWidth = 0;
    int64_t lastHeight = 0;
    int width;
    int height;

private:
    // Doubles the storage, the pending entries laid out anew from slot 0, and logs it. False when
    // the storage cannot be had. Holds the lock.
    bool growQueue();
    // Puts an entry into the next slot; a full queue loses its oldest entry. Holds the lock.
    void storeEntry(int index, void* value);

    // Set once the window wrapper exists and cleared before the queue is dropped on closing;
    // tested before the lock and again under it.
    std::atomic<bool> windowOpen{false};
    // Entries lost to a full queue since the last drain. Guarded by the lock.
    int lostEntries = 0;
};
