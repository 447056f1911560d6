/*
 * Tests the MIDI helpers: variable-length numbers (the writer, three readers and the
 * byte-at-a-time stepper), chunk tags, message sizes by status byte, message reading in a trusting
 * form and a bounded form, and the text given to messages and controller codes. Most of the work
 * goes to the bounded message reader. The helper readOne runs either form over a private copy of a
 * stream and records the returned count, how far the pointer moved and the caller's running
 * status, status and channel, and table-driven tests compare these. Several tests give a reader
 * exactly the bytes it may touch, so that the address sanitizer fails the run on any access beyond
 * them.
 */
#include "framework/core/kavoMIDI.h"
#include "framework/core/kavoStr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// ------------------------------------------------------------------------------------------------
// Variable-length numbers

TEST(MIDIVarLen, WritesAndReadsBackEachLengthWithThePointerJustPastIt) {
    // Each value with its expected encoding: seven bits per byte, most significant group first,
    // with the top bit set on every byte but the last; 128 is 1·128 + 0, so it becomes 0x81 then
    // 0x00.
    struct Case {
        unsigned long value;
        Bytes bytes;
    } const cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The 0xEE filler around the output makes any write past the number's length show up in
        // the check below.
        Bytes out(8, 0xEE);
        unsigned char* w = out.data();
        EXPECT_EQ(writeVarLen(&w, c.value), 0);
        // ASSERT stops this case on a wrong length before the byte comparisons run from a
        // misplaced pointer.
        ASSERT_EQ(w - out.data(), static_cast<std::ptrdiff_t>(c.bytes.size()));
        EXPECT_EQ(Bytes(out.data(), w), c.bytes);
        EXPECT_EQ(out[c.bytes.size()], 0xEE); // nothing written beyond the number

        // The three readers agree; the bounded one is given exactly the number's bytes.
        Bytes in = c.bytes;
        // Each reader must leave the pointer just past the last byte it consumed; the pointer is
        // reset before each reader.
        unsigned char* r = in.data();
        EXPECT_EQ(readVarLen(&r), c.value);
        EXPECT_EQ(r, in.data() + in.size());
        r = in.data();
        EXPECT_EQ(kavoMIDI::readVarLen(&r), c.value);
        EXPECT_EQ(r, in.data() + in.size());
        r = in.data();
        unsigned int value = 0;
        // The bounded form reports success because the whole number lies before the end it is
        // given.
        EXPECT_TRUE(kavoMIDI::readVarLen(&r, in.data() + in.size(), &value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(r, in.data() + in.size());
    }
}

// 0x10000000 is the first value that needs a fifth group of seven bits; each of these values comes
// out as the four-byte maximum 0x0FFFFFFF and is not cut to its low bits.
TEST(MIDIVarLen, ValueTooLargeForFourBytesIsWrittenAsTheLargestNumber) {
    for (unsigned long value : {0x10000000UL, 0xFFFFFFFFUL, ULONG_MAX}) {
        SCOPED_TRACE(value);
        Bytes out(8, 0xEE);
        unsigned char* w = out.data();
        writeVarLen(&w, value);
        EXPECT_EQ(Bytes(out.data(), w), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
    }
}

// Five bytes with the top bit set: the readers take four and stop, so a run with no last byte
// never carries them further. The value of four 0x80 bytes is 0.
TEST(MIDIVarLen, ReadingStopsAfterFourBytesOfARunThatNeverEnds) {
    Bytes in = {0x80, 0x80, 0x80, 0x80, 0x80};
    unsigned char* r = in.data();
    EXPECT_EQ(readVarLen(&r), 0u);
    EXPECT_EQ(r - in.data(), 4);
    r = in.data();
    EXPECT_EQ(kavoMIDI::readVarLen(&r), 0u);
    EXPECT_EQ(r - in.data(), 4);

    in = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    r = in.data();
    unsigned int value = 0;
    EXPECT_TRUE(kavoMIDI::readVarLen(&r, in.data() + in.size(), &value));
    EXPECT_EQ(value, 0x0FFFFFFFu);
    EXPECT_EQ(r - in.data(), 4);
}

TEST(MIDIVarLen, BoundedReaderRefusesANumberCutShortAndMovesNothing) {
    const Bytes cases[] = {{}, {0x81}, {0xFF, 0xFF, 0xFF}};
    for (const Bytes& c : cases) {
        SCOPED_TRACE(c.size());
        Bytes in = c; // exactly the bytes, so that a read past them trips the address sanitizer
        unsigned char* start = in.data();
        unsigned char* r = start;
        // 1234 is a marker: a refused read must leave the output untouched as well as the pointer.
        unsigned int value = 1234;
        EXPECT_FALSE(kavoMIDI::readVarLen(&r, start + in.size(), &value));
        EXPECT_EQ(r, start);
        EXPECT_EQ(value, 1234u);
    }
}

// runVarLen folds one byte into the value and returns whether more bytes follow: 0x81 gives 1;
// 0xFF gives 1·128 + 0x7F = 255; 0x7F gives 255·128 + 0x7F = 0x7FFF and ends the number.
TEST(MIDIVarLen, RunVarLenStepsByteByByte) {
    unsigned int value = 0;
    EXPECT_TRUE(kavoMIDI::runVarLen(0x81, &value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(kavoMIDI::runVarLen(0xFF, &value));
    EXPECT_EQ(value, 255u);
    EXPECT_FALSE(kavoMIDI::runVarLen(0x7F, &value));
    EXPECT_EQ(value, 0x7FFFu);
}

// ------------------------------------------------------------------------------------------------
// Chunks and message sizes

TEST(MIDIChunk, ComparesTheFirstFourBytesOnly) {
    EXPECT_TRUE(isChunk("MThd", "MThd"));
    // Only the first four bytes are compared, so a longer text that starts with the tag passes.
    EXPECT_TRUE(isChunk("MTrkXYZ", "MTrk"));
    EXPECT_FALSE(isChunk("MThd", "MTrk"));
    // A null text is simply not a chunk.
    EXPECT_FALSE(isChunk(nullptr, "MTrk"));
}

TEST(MIDIMessageSize, ByStatusByte) {
    // Sizes include the status byte itself, so a note message is 3 and a program change 2. Zero
    // stands for bytes below 0x80, which are not status bytes, and for status bytes such as 0xF0
    // and 0xFF whose length the status alone cannot give.
    struct Case {
        unsigned char status;
        int size;
    } const cases[] = {
        {0x80, 3}, {0x93, 3}, {0xAF, 3}, {0xB0, 3}, {0xC5, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
        {0xF0, 0}, {0xF1, 1}, {0xF2, 3}, {0xF3, 2}, {0xF4, 1}, {0xF5, 2}, {0xF6, 1}, {0xF7, 1},
        {0xF8, 1}, {0xFC, 1}, {0xFD, 0}, {0xFE, 1}, {0xFF, 0}, {0x00, 0}, {0x40, 0}, {0x7F, 0},
    };
    for (const Case& c : cases) {
        // int() keeps the failing status from printing as a character, and std::hex prints it in
        // hexadecimal.
        EXPECT_EQ(kavoMIDI::sizeofMessage(c.status), c.size) << std::hex << int(c.status);
    }
}

// ------------------------------------------------------------------------------------------------
// Reading messages

// Where the reading left the caller's state.
struct Read {
    // The value readMessage returned; -1 marks a refusal.
    int count;
    // How far the read pointer went.
    std::ptrdiff_t moved;
    // The caller's three state bytes after the call; readOne starts status and channel at 0xAA so
    // that a field the reader never wrote is visible.
    unsigned char running, status, channel;
    // The first count bytes of the buffer; empty without a buffer or when count is not positive.
    Bytes copied;
};

// Reads one message of `stream` through the trusting form, or through the bounded form with
// exactly the stream's bytes and a buffer of exactly `capacity` bytes (the address sanitizer then
// catches any access beyond them).
Read readOne(const Bytes& stream, unsigned char running, bool withBuffer, bool copySysEx, bool bounded,
             unsigned capacity = 64) {
    // The copy gives the reader a mutable pointer and, for the bounded form, an allocation of
    // exactly the stream's size.
    Bytes in = stream;
    // new[] rather than a vector: even an empty buffer then has an address that no access may use.
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity]);
    unsigned char* p = in.data();
    Read r{};
    r.running = running;
    // No case expects 0xAA, so it marks outputs the reader left alone.
    r.status = 0xAA;
    r.channel = 0xAA;
    // A null buffer asks the reader only to classify the message, as the no-buffer rows below
    // show.
    unsigned char* out = withBuffer ? buffer.get() : nullptr;
    r.count = bounded ? kavoMIDI::readMessage(&p, in.data() + in.size(), &r.running, &r.status, &r.channel,
                                              out, capacity, copySysEx)
                      : kavoMIDI::readMessage(&p, &r.running, &r.status, &r.channel, out, copySysEx);
    // The pointer moves even in the trusting form, so the distance is measured the same way for
    // both.
    r.moved = p - in.data();
    if (withBuffer && r.count > 0) r.copied.assign(out, out + r.count);
    return r;
}

TEST(MIDIReadMessage, RunningStatusCarriesTheNoteOnToTheNextMessage) {
    for (bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "bounded" : "trusting");
        // A note-on followed by a second message that carries only its two data bytes and reuses
        // the running status.
        Bytes in = {0x90, 0x3C, 0x64, 0x3C, 0x00};
        unsigned char* p = in.data();
        unsigned char* end = in.data() + in.size();
        unsigned char running = 0, status = 0, channel = 0xAA;
        unsigned char buffer[2] = {};
        auto read = [&] {
            return bounded ? kavoMIDI::readMessage(&p, end, &running, &status, &channel, buffer, 2, false)
                           : kavoMIDI::readMessage(&p, &running, &status, &channel, buffer, false);
        };
        // The first read consumes the status and both data bytes: the pointer moves 3, and channel
        // is the low nibble of 0x90, which is 0.
        EXPECT_EQ(read(), 2);
        EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{0x3C, 0x64}));
        EXPECT_EQ(running, 0x90);
        EXPECT_EQ(status, 0x90);
        EXPECT_EQ(channel, 0);
        EXPECT_EQ(p - in.data(), 3);
        // The second read starts at a data byte, so it takes status 0x90 from running, consumes
        // only 2 bytes and stops exactly at end.
        EXPECT_EQ(read(), 2);
        EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{0x3C, 0x00}));
        EXPECT_EQ(status, 0x90);
        EXPECT_EQ(p, end);
    }
}

TEST(MIDIReadMessage, CountsCopiesAndPointerMovesByKindOfMessage) {
    // A meta event (status 0xFF, type 0x51, length 3, three data bytes) and a system exclusive
    // message (0xF0, length 5, five bytes ending with 0xF7).
    const Bytes tempo = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const Bytes sysex = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    struct Case {
        const char* name;
        Bytes stream;
        unsigned char running;
        bool withBuffer, copySysEx;
        // Fields in the order count, moved, running, status, channel, copied.
        Read expected;
    } const cases[] = {
        // Without a buffer only the status byte is taken: the count tells what follows.
        {"note off, no buffer", {0x85, 0x40, 0x00}, 0, false, false, {2, 1, 0x85, 0x80, 5, {}}},
        {"running status, no buffer", {0x40, 0x00}, 0xB2, false, false, {2, 0, 0xB2, 0xB0, 2, {}}},
        {"program change", {0xC3, 0x05}, 0x90, true, false, {1, 2, 0xC3, 0xC0, 3, {0x05}}},
        {"song position", {0xF2, 0x01, 0x02}, 0x90, true, false, {2, 3, 0x00, 0xF2, 2, {0x01, 0x02}}},
        {"clock keeps the running status", {0xF8}, 0x90, true, false, {0, 1, 0x90, 0xF8, 8, {}}},
        {"data bytes masked", {0x90, 0xBC, 0xE4}, 0, true, false, {2, 3, 0x90, 0x90, 0, {0x3C, 0x64}}},
        {"meta, no buffer", tempo, 0x90, false, false, {5, 1, 0x90, 0xFF, 15, {}}},
        {"meta", tempo, 0x90, true, false, {4, 6, 0x90, 0xFF, 15, {0x51, 0x07, 0xA1, 0x20}}},
        {"meta, copy flag", tempo, 0x90, true, true, {4, 6, 0x90, 0xFF, 15, {0x51, 0x07, 0xA1, 0x20}}},
        {"empty meta", {0xFF, 0x2F, 0x00}, 0, true, false, {1, 3, 0x00, 0xFF, 15, {0x2F}}},
        {"sysex, no buffer", sysex, 0x90, false, false, {6, 1, 0x00, 0xF0, 0, {}}},
        {"sysex, no buffer, copy flag", sysex, 0x90, false, true, {6, 1, 0x00, 0xF0, 0, {}}},
        {"sysex skipped", sysex, 0x90, true, false, {0, 7, 0x00, 0xF0, 0, {}}},
        {"sysex copied", sysex, 0x90, true, true, {5, 7, 0x00, 0xF0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
    };
    // From the rows: without a buffer the count is the number of bytes after the status (5 for the
    // tempo meta) and only the status byte is consumed. With a buffer the meta count drops the
    // length byte (type plus data, 4) and the pointer passes all 6 bytes. A sysex is always
    // consumed whole but counts 0 unless copying is asked for. A sysex sets running to 0, as song
    // position does, while the clock leaves it. The meta status reports channel 15, the low nibble
    // of 0xFF.
    for (const Case& c : cases) {
        // Both forms must agree on every row.
        for (bool bounded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bounded ? ", bounded" : ", trusting"));
            const Read r = readOne(c.stream, c.running, c.withBuffer, c.copySysEx, bounded);
            EXPECT_EQ(r.count, c.expected.count);
            EXPECT_EQ(r.moved, c.expected.moved);
            EXPECT_EQ(r.running, c.expected.running);
            EXPECT_EQ(r.status, c.expected.status);
            EXPECT_EQ(r.channel, c.expected.channel);
            EXPECT_EQ(r.copied, c.expected.copied);
        }
    }
}

TEST(MIDIReadMessage, BoundedFormRefusesDamagedMessagesAndChangesNothing) {
    // Each stream is cut short, lacks a status or is too large for the capacity. The lengths 0xFF
    // 0xFF 0xFF 0x7F and 0x8F 0xFF 0xFF 0x7F are four-byte numbers far larger than the bytes that
    // follow them.
    struct Case {
        const char* name;
        Bytes stream;
        unsigned char running;
        bool copySysEx;
        unsigned capacity;
    } const cases[] = {
        {"empty stream", {}, 0x90, false, 8},
        {"note on cut short", {0x90, 0x3C}, 0, false, 8},
        {"running status cut short", {0x3C}, 0x90, false, 8},
        {"meta without its type", {0xFF}, 0, false, 8},
        {"meta without its length", {0xFF, 0x51}, 0, false, 8},
        {"meta length cut short", {0xFF, 0x51, 0x83}, 0, false, 8},
        {"meta data cut short", {0xFF, 0x51, 0x03, 0x07, 0xA1}, 0, false, 8},
        {"meta length far beyond the stream", {0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}, 0, false, 8},
        {"sysex without its length", {0xF0}, 0, true, 8},
        {"sysex data cut short", {0xF0, 0x05, 0x7E, 0x7F}, 0, false, 8},
        {"sysex length far beyond the stream", {0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x7E}, 0, true, 8},
        {"data without any status", {0x05, 0x41}, 0, false, 8},
        {"note on larger than the buffer", {0x90, 0x3C, 0x64}, 0, false, 1},
        {"meta larger than the buffer", {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, 0, false, 3},
        {"sysex larger than the buffer", {0xF0, 0x03, 0x7E, 0x7F, 0xF7}, 0, true, 2},
    };
    for (const Case& c : cases) {
        for (bool withBuffer : {false, true}) {
            if (!withBuffer && c.capacity < 8) continue; // the capacity only matters to a copy
            SCOPED_TRACE(std::string(c.name) + (withBuffer ? ", buffer" : ", no buffer"));
            const Read r = readOne(c.stream, c.running, withBuffer, c.copySysEx, true, c.capacity);
            // A refusal returns -1 and leaves pointer, running, status and channel as they were,
            // so nothing of the failed read reaches the caller's state.
            EXPECT_EQ(r.count, -1);
            EXPECT_EQ(r.moved, 0);
            EXPECT_EQ(r.running, c.running);
            EXPECT_EQ(r.status, 0xAA);
            EXPECT_EQ(r.channel, 0xAA);
        }
    }
}

TEST(MIDIReadMessage, SkippingASysexNeedsNoRoomInTheBuffer) {
    // With copying off a sysex is passed over whole, 5 bytes, and counts 0 even when the buffer
    // has capacity 0.
    const Read r = readOne({0xF0, 0x03, 0x7E, 0x7F, 0xF7}, 0, true, false, true, 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.moved, 5);
}

TEST(MIDIReadMessage, BoundedFormRefusesNullPointers) {
    Bytes in = {0x90, 0x3C, 0x64};
    unsigned char* p = in.data();
    unsigned char* end = in.data() + in.size();
    unsigned char running = 0, status = 0, channel = 0;
    unsigned char* nowhere = nullptr;
    // A null end, a null stream pointer, a null pointer-to-pointer and a null running-status
    // pointer each give -1.
    EXPECT_EQ(kavoMIDI::readMessage(&p, nullptr, &running, &status, &channel, nullptr, 0, false), -1);
    EXPECT_EQ(kavoMIDI::readMessage(&nowhere, end, &running, &status, &channel, nullptr, 0, false), -1);
    EXPECT_EQ(kavoMIDI::readMessage(nullptr, end, &running, &status, &channel, nullptr, 0, false), -1);
    EXPECT_EQ(kavoMIDI::readMessage(&p, end, nullptr, &status, &channel, nullptr, 0, false), -1);
    // None of the refused calls moved p.
    EXPECT_EQ(p, in.data());
}

// Random streams, read message after message until the end or a refusal: every access stays
// inside the stream and the buffer (the address sanitizer checks), every read makes progress, and
// the pointer never passes the end.
TEST(MIDIReadMessage, RandomStreamsNeverReadOrWriteOutOfBounds) {
    // A fixed seed makes every run produce the same streams, so a failure can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Lengths from 0 to 23 bytes.
        Bytes stream(random() % 24);
        for (unsigned char& b : stream) {
            // Mostly status bytes and small lengths, so that every kind of message turns up.
            const unsigned pick = random() % 4;
            b = static_cast<unsigned char>(pick == 0   ? 0xF0 | (random() % 16)
                                           : pick == 1 ? 0x80 | (random() % 128)
                                                       : random() % 8);
        }
        // Capacities from 0 to 7, so many messages do not fit.
        const unsigned capacity = random() % 8;
        const std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity]);
        // Over rounds 0 to 3 these two flags take all four combinations.
        const bool withBuffer = round % 3 != 0;
        const bool copySysEx = round % 2 != 0;
        unsigned char* p = stream.data();
        unsigned char* end = stream.data() + stream.size();
        unsigned char running = 0, status = 0, channel = 0;
        while (p != end) {
            unsigned char* before = p;
            const int count = kavoMIDI::readMessage(&p, end, &running, &status, &channel,
                                                    withBuffer ? buffer.get() : nullptr, capacity, copySysEx);
            // A refusal must not move the pointer; reading this stream ends there.
            if (count < 0) {
                ASSERT_EQ(p, before);
                break;
            }
            ASSERT_LE(p - stream.data(), end - stream.data());
            if (!withBuffer) break; // without a buffer a read only peeks
            // With a buffer each accepted read must consume at least one byte, or this loop would
            // never end.
            ASSERT_GT(p, before);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Text of a message

TEST(MIDITranslate, TextOfEachKindOfMessage) {
    // status is the high nibble and channel the low nibble, shown plus 1; for 0xF0 the channel
    // field selects the system message. Pitch bend joins the data bytes as data1 + data2·128 and
    // shows it in hex, then minus 8192: 0 and 64 give 0x2000 and 0, while 127 and 127 give 0x3FFF
    // and 8191. Song position joins them the same way: 5 + 1·128 = 133.
    struct Case {
        unsigned char status, channel, data1, data2;
        const char* text;
    } const cases[] = {
        {0x90, 0, 60, 100, "[ 1] NO( 60=C-5)100"},
        {0x80, 9, 61, 0, "[10] Nf( 61=C#5)  0"},
        {0x90, 15, 127, 127, "[16] NO(127=G-10)127"},
        {0x90, 0, 0xBC, 0xE4, "[ 1] NO( 60=C-5)100"}, // data bytes masked
        {0xA0, 0, 60, 100, "[ 1] AT( 60,100)1E64"},
        {0xB0, 3, 7, 100, "[ 4] CC(  7=100) Volume"},
        {0xB0, 0, 0xFF, 0, "[ 1] CC(127=  0) Poly On"}, // masked before naming
        {0xB0, 0, 3, 1, "[ 1] CC(  3=  1) ctrl 3"},
        {0xC0, 1, 5, 0, "[ 2] PC(  5)"},
        {0xD0, 2, 90, 0, "[ 3] CP( 90)"},
        {0xE0, 0, 0, 64, "[ 1] PB(  0, 64)2000=   0"},
        {0xE0, 0, 127, 127, "[ 1] PB(127,127)3FFF=8191"},
        {0xE0, 0, 0, 0, "[ 1] PB(  0,  0)   0=-8192"},
        {0xF0, 0, 0, 0, "[SysEx]"},
        {0xF0, 1, 0, 0, "[QTFlame]"},
        {0xF0, 2, 0x05, 0x01, "[SongPos] 133"}, // least significant group first
        {0xF0, 3, 5, 0, "[SongSel] 5"},
        {0xF0, 5, 2, 0, "[Rd.Port] 2"},
        {0xF0, 7, 0, 0, "[SysEx] END"},
        {0xF0, 8, 0, 0, "[Clock]"},
        {0xF0, 10, 0, 0, "[Transport] Start!"},
        {0xF0, 11, 0, 0, "[Transport] Continue..."},
        {0xF0, 12, 0, 0, "[Transport] Stop."},
        {0xF0, 13, 0, 0, "(unknown)"},
        {0xF0, 14, 0, 0, "[ActiveSensing]"},
        {0xF0, 15, 0, 0, "[Meta]"},
        {0xF0, 16, 0, 0, "(unknown)"},
        {0x70, 0, 0, 0, "(unknown)"},
        {0x93, 0, 60, 100, "(unknown)"}, // a status byte with its channel is not a status nibble
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old text must be replaced, not appended to.
        kavoStr out("old text");
        kavoMIDI::translateEvent(c.status, c.channel, c.data1, c.data2, &out);
        EXPECT_STREQ(out.c(), c.text);
    }
}

TEST(MIDITranslate, PackedMessageSplitsIntoStatusChannelAndDataBytes) {
    kavoStr out;
    // The low byte is the status 0x90, then data1 0x3C = 60 and data2 0x64 = 100.
    kavoMIDI::translateEvent(0x00643C90u, &out);
    EXPECT_STREQ(out.c(), "[ 1] NO( 60=C-5)100");
    kavoMIDI::translateEvent(0xFF0A07BFu, &out); // the top byte is no part of the message
    // 0xBF splits into the controller status and channel 15, shown as 16, with data 7 and 0x0A =
    // 10.
    EXPECT_STREQ(out.c(), "[16] CC(  7= 10) Volume");
    kavoMIDI::translateEvent(0xF8u, &out);
    EXPECT_STREQ(out.c(), "[Clock]");
}

TEST(MIDITranslate, SysexDumpListsEveryByte) {
    const unsigned char bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    kavoStr out("old text");
    kavoMIDI::translateEvent(bytes, sizeof bytes, &out);
    // Each byte is written as two hex digits followed by a space.
    EXPECT_STREQ(out.c(), "[SysEx] F0 7E 7F 09 01 F7 ");
    // A zero length and a null pointer both leave only the prefix, and the old text is still
    // replaced.
    kavoMIDI::translateEvent(bytes, 0, &out);
    EXPECT_STREQ(out.c(), "[SysEx] ");
    kavoMIDI::translateEvent(nullptr, 6, &out);
    EXPECT_STREQ(out.c(), "[SysEx] ");
}

TEST(MIDICCName, NamesByCode) {
    // Codes 0 to 127 are controllers; the rows for 128 to 131 show four more names, for 132
    // entries.
    ASSERT_EQ(kavo::MIDICCName.size(), 132u);
    struct Case {
        int code;
        const char* name;
    } const cases[] = {
        {0, "Bank Select"},     {3, "ctrl 3"},          {5, "Portamento Time"}, {13, "Gen.Purp.2"},
        {37, "Porta.Time LSB"}, {63, "ctrl 63"},        {69, "Hold 2"},         {70, "Sound Var."},
        {83, "Gen.Purp.8"},     {84, "Porta.Control"},  {92, "ExtFx2 Depth"},   {101, "RPN MSB"},
        {119, "ctrl 119"},      {120, "All Sound Off"}, {127, "Poly On"},       {128, "On Velocity"},
        {129, "Off Velocity"},  {130, "Pitchbend"},     {131, "Aftertouch"},
    };
    for (const Case& c : cases) {
        // Streaming the code into the failure message shows which entry differs.
        EXPECT_STREQ(kavo::MIDICCName[c.code], c.name) << c.code;
    }
}

} // namespace
