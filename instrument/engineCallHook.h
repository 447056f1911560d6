#pragma once

// A hook through which tests watch the engine drive itself: the block loop's calls of the
// sequencer tick and of the two renderers (with the buses it hands over, which a test may write
// into), and every MIDI and system-exclusive message the interpreter is about to execute. The
// plug-in sets no hook; each call then costs one atomic load and a test, inline.

#include <atomic>
#include <cstddef>
#include <cstdint>

class Ondrix;

class tEngineCallHook {
public:
    virtual void seq(Ondrix& instance, int chan, int count) = 0;
    // bus, chorus and reverb are stereo pairs; chorus and reverb may be null.
    virtual void melody(Ondrix& instance, int chan, float** bus, int count, float** chorus,
                        float** reverb) = 0;
    virtual void drum(Ondrix& instance, int chan, float** bus, int count, float** chorus, float** reverb) = 0;
    // A MIDI message: channel 0..15, message type 0x80..0xF0, its two data bytes.
    virtual void midi(Ondrix& instance, int chan, int type, int data1, int data2) = 0;
    // A system-exclusive message: its bytes, 0xF0 and 0xF7 included.
    virtual void sysEx(Ondrix& instance, const uint8_t* data, std::size_t length) = 0;

protected:
    ~tEngineCallHook() = default;
};

// The hook of the process; null for none. Set it while no block runs.
void setEngineCallHook(tEngineCallHook* hook);

// Read on every channel's path every sub-block, so read inline. Hidden: each module that links the
// engine (the plug-in, a test program) has its own hook, and the read needs no indirection.
[[gnu::visibility("hidden")]] extern std::atomic<tEngineCallHook*> currentEngineCallHook;

inline tEngineCallHook* engineCallHook() {
    return currentEngineCallHook.load(std::memory_order_acquire);
}
