#pragma once

// Records, in call order, what the engine reports through its call hook (instrument/engineCallHook.h)
// while it is installed as the process's hook: the block loop's sequencer ticks and renderer calls
// and the messages the interpreter executes. It lets a test act inside the block: write into the
// buses a renderer is handed, or look at the instance while the block runs. Used on the test's own
// thread (the one that drives the blocks).

#include "instrument/engineCallHook.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tEngineCall {
    enum class tKind { seq, melody, drum, midi, sysEx };

    tKind kind = tKind::seq;
    const Ondrix* instance = nullptr;
    int chan = -1; // seq, melody, drum
    int count = 0; // samples of seq, melody and drum
    // melody and drum: the pairs handed over, null where none was.
    float* bus[2] = {};
    float* chorus[2] = {};
    float* reverb[2] = {};
    std::vector<uint8_t> bytes; // midi: status (type and channel) and two data bytes; sysEx: the message

    // "seq(0,16)", "melody(0,16)", "drum(9,5)", "midi(B0 07 64)", "sysEx(F0 .. F7)".
    std::string text() const;
};

class tEngineCallRecorder final : public tEngineCallHook {
public:
    // Installs itself as the hook; the destructor takes it away again.
    tEngineCallRecorder();
    ~tEngineCallRecorder();
    tEngineCallRecorder(const tEngineCallRecorder&) = delete;
    tEngineCallRecorder& operator=(const tEngineCallRecorder&) = delete;

    // Called after a renderer call is recorded; it may write into the pairs.
    using tRenderAction =
        std::function<void(int chan, float** bus, int count, float** chorus, float** reverb)>;
    tRenderAction onRender;
    // Called after a sequencer tick is recorded.
    std::function<void(Ondrix& instance, int chan, int count)> onSeq;

    std::vector<tEngineCall> calls;
    // The texts of the calls of these kinds, in order.
    std::vector<std::string> texts(std::initializer_list<tEngineCall::tKind> kinds) const;

    void seq(Ondrix& instance, int chan, int count) override;
    void melody(Ondrix& instance, int chan, float** bus, int count, float** chorus, float** reverb) override;
    void drum(Ondrix& instance, int chan, float** bus, int count, float** chorus, float** reverb) override;
    void midi(Ondrix& instance, int chan, int type, int data1, int data2) override;
    void sysEx(Ondrix& instance, const uint8_t* data, std::size_t length) override;

private:
    void render(tEngineCall::tKind kind, Ondrix& instance, int chan, float** bus, int count, float** chorus,
                float** reverb);
};
