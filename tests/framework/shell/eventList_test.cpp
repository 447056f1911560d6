// The host's event list in the engine's form: what the shell hands the block for each list a host
// sends, and that a list handed over for a refused block is not handed to the next one.
#include "framework/shell/kavoVSTInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A host callback that answers only the version request, with kVstVersion, and returns 0 for every
// other opcode.
intptr_t quietHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    (void)effect;
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Appends each byte as a space and two uppercase hex digits, so 0x90 and 0x3C give " 90 3C";
// digits has room for those three characters and snprintf's zero.
std::string hex(const uint8_t* bytes, int32_t count) {
    std::string text;
    for (int32_t k = 0; k < count; ++k) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02X", bytes[k]);
        text += digits;
    }
    return text;
}

// One line per event the block was given: "12 midi 90 3C 64", "7 sysEx F0 7E F7", "3 other".
std::vector<std::string> describe(const kavoEventList& events) {
    std::vector<std::string> lines;
    for (int32_t k = 0; k < events.count(); ++k) {
        const kavoEvent& e = events[k];
        std::string line = std::to_string(e.offset);
        // A short message always shows three bytes; a system-exclusive one shows sysExLength bytes
        // read from its pointer.
        switch (e.kind) {
        case kavoEvent::tKind::midi:
            line += " midi" + hex(e.bytes, 3);
            break;
        case kavoEvent::tKind::sysEx:
            line += " sysEx" + hex(e.sysEx, e.sysExLength);
            break;
        case kavoEvent::tKind::other:
            line += " other";
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

// An instrument whose processing hook records, for each block that runs, the events the shell
// handed it.
class EventShell : public kavoVSTInstrument {
public:
    EventShell()
        : kavoVSTInstrument(quietHost, 1, 1, 0, 2, "Kestrova", "Events", 0x01000000,
                            vstFourCC('E', 'v', 'n', 't')) {}

    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return getAeffect()->dispatcher(getAeffect(), opcode, 0, value, ptr, 0.0f);
    }
    // Each block is eight frames long; passing no output array is the refused case, and the tests
    // expect the hook not to run for it.
    void block(bool refused) {
        float left[8] = {}, right[8] = {};
        float* outputs[2] = {left, right};
        getAeffect()->processReplacing(getAeffect(), nullptr, refused ? nullptr : outputs, 8);
    }

    std::vector<std::vector<std::string>> blocks; // what each block that ran was given

protected:
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override {
        (void)inputs;
        (void)outputs;
        (void)sampleFrames;
        // blockEvents is read inside the hook, so it reflects the list the shell prepared for this
        // block.
        blocks.push_back(describe(blockEvents));
    }
};

// A host's list built by hand, so that it can hold what real lists sometimes do: empty slots,
// events of other types, a system-exclusive event without bytes.
struct tHostEvent {
    // emptySysEx becomes a system-exclusive event with length 0 and a null pointer, while
    // emptySlot leaves a null pointer in the host's list.
    enum tType { midi, sysEx, emptySysEx, other, emptySlot } type;
    int32_t offset;
    std::vector<uint8_t> bytes;
};

class tHostList {
public:
    explicit tHostList(const std::vector<tHostEvent>& events) : records(events.size()) {
        // The header plus one pointer per event, so the pointer array at the end of VstEvents can
        // hold every slot.
        storage.resize(sizeof(VstEvents) + sizeof(VstEvent*) * events.size());
        list()->numEvents = static_cast<int32_t>(events.size());
        // Reserving up front keeps the outer vector from reallocating while sysexDump pointers are
        // taken into its elements. records is sized in the initializer for the same reason, since
        // each slot points into it.
        bytes.reserve(events.size());
        for (std::size_t k = 0; k < events.size(); ++k) {
            const tHostEvent& e = events[k];
            bytes.push_back(e.bytes);
            tRecord& r = records[k];
            VstEvent* slot = &r.event;
            switch (e.type) {
            case tHostEvent::midi:
                r.midi.type = kVstMidiType;
                r.midi.byteSize = sizeof(VstMidiEvent);
                r.midi.deltaFrames = e.offset;
                // At most three bytes are copied, the size of a short message.
                std::memcpy(r.midi.midiData, e.bytes.data(), std::min<std::size_t>(e.bytes.size(), 3));
                break;
            case tHostEvent::sysEx:
            case tHostEvent::emptySysEx:
                r.sysEx.type = kVstSysExType;
                r.sysEx.byteSize = sizeof(VstMidiSysexEvent);
                r.sysEx.deltaFrames = e.offset;
                // A system-exclusive event points at its own copy in bytes, the one just pushed.
                r.sysEx.dumpBytes = e.type == tHostEvent::sysEx ? static_cast<int32_t>(e.bytes.size()) : 0;
                r.sysEx.sysexDump =
                    e.type == tHostEvent::sysEx ? reinterpret_cast<char*>(bytes.back().data()) : nullptr;
                break;
            case tHostEvent::other:
                r.event.type = 5; // an audio-type event, which an instrument has nothing to do with
                r.event.byteSize = sizeof(VstEvent);
                r.event.deltaFrames = e.offset;
                break;
            case tHostEvent::emptySlot:
                slot = nullptr;
                break;
            }
            list()->events[k] = slot;
        }
    }
    VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }

private:
    // One record large enough for any of the three forms; every form begins with the common
    // VstEvent fields, so &r.event serves as the slot for each.
    union tRecord {
        VstEvent event;
        VstMidiEvent midi;
        VstMidiSysexEvent sysEx;
    };
    // records holds the events, bytes holds the system-exclusive payloads, and storage holds the
    // list header with its pointers. The list points into the other two, so a tHostList must stay
    // alive while a shell may still read its list.
    std::vector<tRecord> records;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<unsigned char> storage;
};

// In the empty-slot case, the system-exclusive event without bytes is expected as 3 other, like
// the audio-type event at 4, while the null slot produces no line.
TEST(EventList, TheBlockGetsTheHostsEventsInTheEnginesForm) {
    using E = tHostEvent;
    const struct {
        const char* what;
        std::vector<E> host;
        bool refused; // the first block is refused for missing buffers; a second one follows
        std::vector<std::string> expected;
    } cases[] = {
        {"offsets stay as the host gave them, in the host's order",
         {{E::midi, 5, {0x90, 60, 100}},
          {E::midi, 0, {0x80, 60, 0}},
          {E::midi, -3, {0xB0, 7, 90}},
          {E::midi, 400, {0xE0, 0, 64}}},
         false,
         {"5 midi 90 3C 64", "0 midi 80 3C 00", "-3 midi B0 07 5A", "400 midi E0 00 40"}},
        {"bytes are passed as they came, unmasked",
         {{E::midi, 1, {0xC3, 0xFF, 0x80}}},
         false,
         {"1 midi C3 FF 80"}},
        {"system exclusive by pointer and length, between short messages",
         {{E::midi, 0, {0x90, 64, 1}},
          {E::sysEx, 2, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
          {E::midi, 2, {0x80, 64, 0}}},
         false,
         {"0 midi 90 40 01", "2 sysEx F0 7E 7F 09 01 F7", "2 midi 80 40 00"}},
        {"an empty slot is skipped; an empty message and another type keep their offsets",
         {{E::emptySlot, 0, {}}, {E::emptySysEx, 3, {}}, {E::other, 4, {}}, {E::midi, 6, {0x90, 1, 2}}},
         false,
         {"3 other", "4 other", "6 midi 90 01 02"}},
        {"a list for a refused block is not handed to the next block",
         {{E::midi, 0, {0x90, 60, 100}}, {E::sysEx, 1, {0xF0, 0xF7}}},
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventShell shell;
        shell.dispatch(effOpen);
        // The shell is opened and resumed before any list is sent, and the list goes in before the
        // block that should receive it.
        shell.dispatch(effMainsChanged, 1);
        tHostList host(c.host);
        shell.dispatch(effProcessEvents, 0, host.list());
        shell.block(c.refused);
        // After a refused block a second one runs. A single recorded block shows that the refused
        // one never reached the hook, and in that case the block that ran must have been given
        // nothing.
        if (c.refused) shell.block(false);
        ASSERT_EQ(shell.blocks.size(), 1u);
        EXPECT_EQ(shell.blocks[0], c.expected);
        // Nothing carries over to the block after.
        shell.block(false);
        EXPECT_EQ(shell.blocks.back(), std::vector<std::string>{});
    }
}

} // namespace
