/*
 * Tests the text side of parameters through the ParamConversion fixture, whose env fields (mode,
 * lfoSync, insertHeld) stand in for the instrument. paramValue2param turns a normalized value into
 * float, integer and switch forms, and the fixture's display, name and label give the value text,
 * parameter name and unit. Rate names are checked against their beat tables by parsing them.
 * Several cases show that name and form follow the channel's mode, and that out-of-range indices
 * give empty text.
 */
#include "dsp/lookupTables.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramNames.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"
#include "tests/instrument/state/fakeParamEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The alias lets these tests run under their own suite name while keeping the shared fixture.
class ParamText : public ParamConversion {};

struct FormCase {
    int index;
    float value;
    int i;
    bool b;
};

TEST_F(ParamText, IntegerFormsRoundHalvesAsTheirParameterSays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const FormCase cases[] = {
        {chan0(prm::seqNoteOrder), 0.25f, 1, false},      // "Seq.Note Order": R(0.5) is 1
        {chan0(prm::chanOn), 0.5f, 0, true},              // a switch at 0.5: on, integer 0 (halves to even)
        {chan0(prm::chanOn), 0.51f, 1, true},             //
        {chan0(prm::chanMode), 0.5f, 1, true},            // "Chan.Mode" R(v)
        {chan0(prm::filterSlope), 0.4999f, 1, false},     // "Filter.Slope"
        {chan0(prm::filterSlope), 0.5f, 2, true},         //
        {3, 0.12414467f, 128, false},                     // "Master.Voice Limit"
        {2, 0.0f, -48, false},                            // "Master.Transpose"
        {chan0(prm::seqLength), 0.23809524f, 16, false},  // "Seq.Length"
        {chan0(prm::laneBase(0)), 0.969697f, 128, true},  // lane base
        {chan0(prm::laneStepCode(0, 0)), 1.0f, 52, true}, // step code
        {chan0(prm::seqRootPitch), 1.0f, 128, true},      // "Seq.Root Pitch"
        {chan0(prm::arpOctave), 1.0f, 6, true},           // "Arp.Octave"
        {chan0(prm::oscWave), 0.25f, 4096, false},        // "Osc.1.Wave" on a melody channel
        {drum(prm::drumToIFX), 0.25f, 1, false},          // slot 0 "To IFX" on a drum channel: R(0.5)
        {chan0(744), 0.75f, 1, true},                     // stored but unused on a melody channel
        {6, 1.0f, 4, true},                               // the editor's page
        // Hostile values stay inside every table.
        {chan0(prm::ifxType), nan, 0, false},
        {chan0(prm::ifxType), inf, 0, false},
        {chan0(prm::ifxType), -inf, 0, false},
        {chan0(prm::ifxType), 7.0f, 33, true},
        {chan0(prm::arpRate), 7.0f, 17, true},
        {chan0(prm::lfoWave), -3.0f, 0, false},
        {2, -3.0f, -48, false},
        {-1, 0.7f, 1, true},
        {28641, 0.7f, 1, true},
    };
    // The outputs start at values the conversion must overwrite: b starts opposite to the expected
    // value, and -1 lies outside the unit range that f must land in.
    for (const FormCase& c : cases) {
        float f = -1.0f;
        int i = -999;
        bool b = !c.b;
        paramValue2param(env, c.index, c.value, &f, &i, &b);
        EXPECT_EQ(i, c.i) << c.index << " at " << c.value;
        EXPECT_EQ(b, c.b) << c.index << " at " << c.value;
        EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << c.index << " at " << c.value;
    }
}

struct TextCase {
    int index;
    float value;
    const char* text;
};

TEST_F(ParamText, DisplayTexts) {
    // Turning on LFO sync for channel 3 makes its rate display as a note value ("1/4") instead of
    // Hz.
    env.lfoSync[3] = true;
    const int synced = prm::chanIndex(3, prm::lfoRate);
    const TextCase cases[] = {
        {0, 0.5f, "-6.02"}, // "Master.Volume"
        {0, 0.7071068f, "0.00"},
        {0, 0.0f, "-oo"},
        {1, 0.5f, "440.0"}, // "Master.Tune"
        {1, 1.0f, "466.2"},
        {1, 0.0f, "415.3"},
        {2, 0.25f, "-24"},
        {4, 1.0f, "ON"},
        {5, 0.0f, "off"},
        {6, 1.0f, ""},
        {9, 0.25f, "sfx0.0=0.25"}, // the chorus's own text
        {16, 0.5f, "sfx1.3=0.50"}, // the reverb's
        {chan0(prm::chanMode), 1.0f, "Drum"},
        {chan0(prm::chanPan), 1.0f, "R99"}, // "Chan.Pan"
        {chan0(prm::chanPan), 0.0f, "L99"},
        {chan0(prm::chanPan), 0.5f, "C00"},
        {chan0(prm::chanVoiceLimit), 0.0f, "Mono Legato"},
        {chan0(prm::chanVoiceLimit), 1.0f / 64, "Mono Retrigger"},
        {chan0(prm::chanVoiceLimit), 0.25f, "16 voices"},
        {chan0(prm::chanTranspose), 0.5f, "0"}, // "Chan.Transpose"
        {chan0(prm::chanTranspose), 0.625f, "+12"},
        {chan0(prm::chanOutputBus), 1.0f, "sub"},
        {chan0(prm::chanSendChorus), 0.5f, "50.0"},
        {chan0(prm::ifxType), 19.0f / 33, "CHORUS"},
        {chan0(prm::ifxParam), 0.5f, "ins0.0.0=0.50"},     // insert 1, parameter 1
        {chan0(prm::ifxParam + 5), 0.5f, "ins0.1.2=0.50"}, // insert 2, parameter 3
        {chan0(prm::seqNoteOrder), 1.0f, "Note Down"},
        {chan0(prm::seqRate), 4.0f / 7, "1/16"},
        {chan0(prm::seqSwing), 0.25f, "50.0"},
        {chan0(prm::seqPart), 2.0f / 3, "33~48"},
        {chan0(prm::seqSync), 0.5f, "FIRST"},
        {chan0(prm::seqRootPitch), 1.0f, "off"},
        {chan0(prm::seqRootPitch), 60.0f / 128, "C3"},
        {chan0(prm::laneStepCode(0, 0)), 0.48f, "00"}, // step code 0
        {chan0(prm::laneStepCode(0, 0)), 0.60f, "+12"},
        {chan0(prm::laneStepCode(0, 0)), 0.41f, "-7"},
        {chan0(prm::laneStepCode(0, 0)), 0.97f, "==="},
        {chan0(prm::laneStepCode(0, 0)), 1.0f, "`"},
        {chan0(prm::laneStepVolume(0, 0)), 0.0f, "1.0"}, // step volume
        {chan0(prm::laneBase(0)), 0.0f, "C-2"},
        {chan0(prm::laneBase(0)), 129.0f / 132, "IN 2"},
        {chan0(prm::keyLow), 60.0f / 127, "C3"},
        {chan0(prm::velLow), 1.0f, "127"},
        {chan0(prm::glideTime), 1.0f, "5.000"},
        {chan0(prm::lfoWave), 1.0f, "RND hold"},
        {chan0(prm::lfoRate), 0.36817f, "2.50"},
        {synced, 15.0f / 26, "1/4"},
        {chan0(prm::oscWave), 0.0f, "<empty>"},
        {chan0(prm::oscWave), 2.0f / 16384, "Saw"},
        {chan0(prm::oscWave + 1), 130.0f / 16384, "missing #130"},
        {chan0(prm::oscFinetone), 0.0f, "-100.0"},
        {chan0(prm::filterSlope), 0.0f, "-12"},
        {chan0(prm::filterCutoff), 1.0f, "20000.0"},
        {chan0(prm::filterEnvAttack), 1.0f, "10.000"},
        {chan0(prm::filterEnvDecay), 1.0f, "30.000"},
        {chan0(prm::filterEnvDecay), 0.0f, "0.010"},
        {chan0(prm::filterEnvRelease), 0.0f, "0.010"},
        {chan0(prm::arpPatternIndex), 7.0f / 7, "Random"},
        {chan0(prm::arpRate), 10.0f / 17, "1/16"},
        {chan0(prm::arpOctave), 0.0f, "1"},
        {chan0(744), 0.5f, ""}, // melody channels do not use the drum range
        {drum(prm::drumWave), 0.0f, "<empty>"},
        {drum(prm::drumReverse), 1.0f, "ON"},
        {drum(prm::drumVolume), 0.5f, "-6.02"},
        {drum(prm::drumMuteGroup), 0.5f, "A"},
        {drum(prm::drumToIFX), 1.0f, "To IFX.2"},
        {drum(prm::drumToIFX), 0.0f, "off"},
        {drum(prm::drumKeyLow), 1.0f, "G8"},
        {drum(prm::drumMIDISelect), 0.0f, "off"},
        {-1, 0.5f, ""},
        {28641, 0.5f, ""},
        {30000, 0.5f, ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(display(c.index, c.value), c.text) << c.index << " at " << c.value;
}

TEST_F(ParamText, InsertParameterOfAnEmptySlotHasNoText) {
    env.insertHeld = false;
    EXPECT_EQ(display(chan0(prm::ifxParam), 0.5f), "");
}

// "1/8T" is a triplet eighth: 4 x 1/8 x 2/3 beats; "D" is dotted, 3/2 of the value.
double beatsOfName(const char* name) {
    const char* slash = std::strchr(name, '/');
    double beats = 4.0 * std::atof(name) / std::atof(slash + 1);
    const char last = name[std::strlen(name) - 1];
    if (last == 'D') beats *= 1.5;
    if (last == 'T') beats *= 2.0 / 3.0;
    return beats;
}

TEST_F(ParamText, RateNamesLineUpWithTheirTimeTables) {
    // Checks each rate name's beats against its time table: 27 LFO entries, 18 arpeggiator entries
    // and 8 sequencer entries.
    for (int k = 0; k < 27; ++k)
        EXPECT_DOUBLE_EQ(beatsOfName(lfoRateSig[k]), lfoRateTime[k]) << lfoRateSig[k];
    for (int k = 0; k < 18; ++k)
        EXPECT_DOUBLE_EQ(beatsOfName(arpRateSig[k]), arpRateTime[k]) << arpRateSig[k];
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(beatsOfName(seqRateSig[k]), seqRateTime[k]) << seqRateSig[k];
        // The sequencer table's second eight entries are triplets of the first eight, at 2/3 of
        // each.
        EXPECT_DOUBLE_EQ(beatsOfName(seqRateSig[k]) * 2.0 / 3.0, seqRateTime[8 + k]) << seqRateSig[k];
    }
    // These anchors pin down the expected values themselves, so the check cannot pass merely
    // because the names and times are wrong in the same way.
    EXPECT_DOUBLE_EQ(lfoRateTime[15], 1.0); // "1/4"
    EXPECT_DOUBLE_EQ(arpRateTime[10], 0.25);
    EXPECT_DOUBLE_EQ(seqRateTime[8 + 4], 1.0 / 6); // triplet "1/16"
}

struct NameCase {
    int index;
    bool bare;
    const char* name;
};

TEST_F(ParamText, Names) {
    // A bare name drops the "CHnn:" prefix. Mode-specific parameters then take a "Melody:" or
    // "Drum:" prefix, while global and shared channel names appear as they are.
    const NameCase cases[] = {
        {0, false, "Master.Volume"},
        {0, true, "Master.Volume"},
        {6, false, ""},
        {16, false, "SFX.Reverb.Level"},
        {17, false, "CH01:Chan.Mode"},
        {17, true, "Chan.Mode"},
        {chan0(prm::ifxParam + 5), false, "CH01:IFX.2.Param.3"},
        {chan0(prm::seqVelAmount), false, "CH01:Seq.Vel.Amount"},
        {48, false, "CH01:[LN01/ST01]Note"},
        {prm::chanIndex(3, prm::laneStepVolume(1, 5)), false, "CH04:[LN02/ST06]Volume"},
        {prm::chanIndex(3, prm::laneStepVolume(1, 5)), true, "[LN02/ST06]Volume"},
        {chan0(prm::laneBase(2)), false, "CH01:[LN03]Base"},
        {chan0(prm::lfoRate), false, "CH01:LFO.Rate"},
        {chan0(prm::lfoRate), true, "Melody:LFO.Rate"},
        {chan0(prm::arpOctave), true, "Melody:Arp.Octave"},
        {chan0(744), false, ""},
        {drum(prm::drumWave), false, "CH10:[C0]Osc.Wave"},
        {drum(909), true, "Drum:[C1]Amp.Volume"},
        {drum(1802), false, "CH10:[E5]SFX.Reverb"},
        {drum(prm::drumKeyLow), true, "Drum:Key Range.Low"},
        {-1, false, ""},
        {28641, false, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(name(c.index, c.bare), c.name) << c.index;
}

TEST_F(ParamText, NamesAndFormsFollowTheChannelsMode) {
    // Setting mode 1 on the fixture's melody channel reinterprets the same index as drum slot 0's
    // "To IFX", both in its name and in its integer form (1.0 gives 2).
    EXPECT_EQ(name(chan0(prm::oscWave), true), "Melody:Osc.1.Wave");
    env.mode[melodyChan] = 1;
    EXPECT_EQ(name(chan0(prm::oscWave), true), "Drum:[C0]To IFX");
    EXPECT_EQ(intForm(chan0(prm::oscWave), 1.0f), 2);
}

TEST_F(ParamText, Labels) {
    env.lfoSync[3] = true;
    // Index 3 repeats the synced case from the display test: with lfoSync[3] on, channel 3's rate
    // label is "note" instead of "Hz".
    const std::pair<int, const char*> cases[] = {
        {0, "dB"},
        {1, "Hz"},
        {3, "voices"},
        {4, ""},
        {chan0(prm::chanMode), "mode"},
        {chan0(prm::chanPan), ""},
        {chan0(prm::chanSendChorus), "%"},
        {chan0(prm::seqRate), "note"},
        {chan0(prm::seqLength), "steps"},
        {chan0(prm::seqPart), "step"},
        {chan0(prm::laneStepCode(0, 0)), ""},
        {chan0(prm::laneStepVolume(0, 0)), "%"},
        {chan0(prm::glideTime), "sec"},
        {chan0(prm::bendRange), "semitones"},
        {chan0(prm::lfoRate), "Hz"},
        {prm::chanIndex(3, prm::lfoRate), "note"},
        {chan0(prm::oscFinetone), "cents"},
        {chan0(prm::oscMix), ""},
        {chan0(prm::filterSlope), "dB/octave"},
        {chan0(prm::filterEnvAmount), "%"},
        {chan0(prm::arpOctave), "octaves"},
        {drum(prm::drumSemitone), "semitones"},
        {drum(prm::drumPan), ""},
        {drum(prm::drumMuteGroup), "group"},
        {drum(prm::drumKeyLow), ""},
        {-1, ""},
        {28641, ""},
    };
    for (const auto& [index, text] : cases)
        EXPECT_EQ(label(index), text) << index;
}

} // namespace
