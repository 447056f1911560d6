// The sound at the edges of its settings, measured on the outputs and voices of a whole
// instrument: long glides high up the keyboard, in any host block size.
#include "tests/support/renderHarness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int ch = 0;

void noteOn(Ondrix& e, int key, int velocity = 127) {
    e.noteOn(ch, ch, key, velocity, false, false, 0, -1);
}

} // namespace

TEST(RenderEdges, ALongGlideHighUpTakesItsTimeInAnyBlockSize) {
    // A glide of one semitone near the top of the keyboard at the longest glide time (5 seconds):
    // each sub-block moves the pitch by a small part of its unit there, which must neither be
    // rounded into a wrong glide time nor to no move at all.
    struct tCase {
        double sampleRate;
        int32_t blockSize;
    };
    for (const tCase c : {tCase{44100.0, 512}, tCase{44100.0, 4}, tCase{192000.0, 512}}) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, blocks of " << c.blockSize);
        tRenderSetup setup;
        setup.sampleRate = c.sampleRate;
        setup.blockSize = c.blockSize;
        tRenderHarness h(setup);
        ASSERT_TRUE(h.built()) << h.error();
        h.setUpQuiet(ch);
        h.set(ch, "Osc.1.Wave", waveValue(sineWave));
        h.set(ch, "Chan.Voice Limit", 0.0f); // "Mono Legato"
        h.set(ch, "Glide.Time", 1.0f);
        h.leadIn(8192);
        const int64_t start = h.position();
        h.at(start, [](Ondrix& e) { noteOn(e, 100); });
        h.at(start + 16, [](Ondrix& e) { noteOn(e, 101); });
        h.render(16);
        const double expected = 5.0 * c.sampleRate;
        const tPoly& voice = h.engine().stateLive.chan[ch].poly[0];
        int64_t arrived = -1;
        double halfWay = 0.0;
        while (arrived < 0 && h.position() - start < 2 * static_cast<int64_t>(expected)) {
            h.render(16);
            const int64_t elapsed = h.position() - start - 16;
            if (elapsed == static_cast<int64_t>(expected / 2) / 16 * 16) halfWay = voice.pitch / 8192.0;
            if (!(voice.flags & tPoly::gliding)) arrived = elapsed;
        }
        EXPECT_NEAR(static_cast<double>(arrived), expected, expected * 0.002);
        EXPECT_NEAR(halfWay, 100.5, 0.005);
        EXPECT_EQ(voice.pitch, 101.0 * 8192.0);
    }
}
