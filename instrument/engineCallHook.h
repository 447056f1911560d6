#pragma once

// What the engine's interim operations report. The sequencer tick and the two renderers do nothing
// yet; each tells a hook that it was called, so that tests can watch the block loop drive them (and
// write into the buses it hands over). The MIDI interpreter tells it which message it is about to
// execute, for the same reason. No hook is set in the plug-in, and then the calls cost one atomic
// load each.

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
tEngineCallHook* engineCallHook();
