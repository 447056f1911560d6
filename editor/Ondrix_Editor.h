#pragma once

class Ondrix;

// The instrument's side of its editor: the object that the instrument owns from the host's open
// request on, with the calls the engine makes into it. This base counts the calls, which the
// tests read; the drawing editor overrides them.
class Ondrix_Editor {
public:
    Ondrix_Editor() = default;
    // The editor of that instrument, which owns it and deletes it.
    explicit Ondrix_Editor(Ondrix* instrument) : instrument(instrument) {}
    Ondrix_Editor(const Ondrix_Editor&) = delete;
    Ondrix_Editor& operator=(const Ondrix_Editor&) = delete;
    virtual ~Ondrix_Editor() = default;

    // Drops the parameter changes queued and not yet shown.
    virtual void resetParamChanges() { ++resetParamChangesCalls; }
    // Shows the tempo, the tempo switch and channel 1's name again.
    virtual void updateGlobalParams() { ++updateGlobalParamsCalls; }
    // Queues a stored value to be shown: the bulk re-sending of the engine comes this way.
    virtual void addParamChange(int index, float value) {
        (void)index;
        (void)value;
        ++addParamChangeCalls;
    }

    // Channels of the patch last loaded into the current channel; a program change clears it.
    int patchChannelCount = 0;

    int resetParamChangesCalls = 0;
    int updateGlobalParamsCalls = 0;
    int addParamChangeCalls = 0;

    // The host suspends or resumes the instrument: the display stops or starts following it.
    virtual void suspend() { ++suspendCalls; }
    virtual void resume() { ++resumeCalls; }

    Ondrix* const instrument = nullptr;
    int suspendCalls = 0;
    int resumeCalls = 0;
};
