#include "instrument/lookupTables.h"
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
        {chan0(38), 0.25f, 1, false},        // "Seq.Note Order": R(0.5) is 1
        {chan0(18), 0.5f, 0, true},          // a switch at 0.5: on, integer 0 (halves to even)
        {chan0(18), 0.51f, 1, true},         //
        {chan0(17), 0.5f, 1, true},          // "Chan.Mode" R(v)
        {chan0(720), 0.4999f, 1, false},     // "Filter.Slope"
        {chan0(720), 0.5f, 2, true},         //
        {3, 0.12414467f, 128, false},        // "Master.Voice Limit"
        {2, 0.0f, -48, false},               // "Master.Transpose"
        {chan0(42), 0.23809524f, 16, false}, // "Seq.Length"
        {chan0(177), 0.969697f, 128, true},  // lane base
        {chan0(48), 1.0f, 52, true},         // step code
        {chan0(46), 1.0f, 128, true},        // "Seq.Root Pitch"
        {chan0(743), 1.0f, 6, true},         // "Arp.Octave"
        {chan0(712), 0.25f, 4096, false},    // "Osc.1.Wave" on a melody channel
        {drum(712), 0.25f, 1, false},        // slot 0 "To IFX" on a drum channel: R(0.5)
        {chan0(744), 0.75f, 1, true},        // stored but unused on a melody channel
        {6, 1.0f, 4, true},                  // the editor's page
        // Hostile values stay inside every table.
        {chan0(29), nan, 0, false},
        {chan0(29), inf, 0, false},
        {chan0(29), -inf, 0, false},
        {chan0(29), 7.0f, 33, true},
        {chan0(742), 7.0f, 17, true},
        {chan0(705), -3.0f, 0, false},
        {2, -3.0f, -48, false},
        {-1, 0.7f, 1, true},
        {28641, 0.7f, 1, true},
    };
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
        {chan0(17), 1.0f, "Drum"},
        {chan0(21), 1.0f, "R99"}, // "Chan.Pan"
        {chan0(21), 0.0f, "L99"},
        {chan0(21), 0.5f, "C00"},
        {chan0(22), 0.0f, "Mono Legato"},
        {chan0(22), 1.0f / 64, "Mono Retrigger"},
        {chan0(22), 0.25f, "16 voices"},
        {chan0(23), 0.5f, "0"}, // "Chan.Transpose"
        {chan0(23), 0.625f, "+12"},
        {chan0(24), 1.0f, "sub"},
        {chan0(25), 0.5f, "50.0"},
        {chan0(29), 19.0f / 33, "CHORUS"},
        {chan0(31), 0.5f, "ins0.0.0=0.50"}, // insert 1, parameter 1
        {chan0(36), 0.5f, "ins0.1.2=0.50"}, // insert 2, parameter 3
        {chan0(38), 1.0f, "Note Down"},
        {chan0(39), 4.0f / 7, "1/16"},
        {chan0(41), 0.25f, "50.0"},
        {chan0(43), 2.0f / 3, "33~48"},
        {chan0(44), 0.5f, "FIRST"},
        {chan0(46), 1.0f, "off"},
        {chan0(46), 60.0f / 128, "C3"},
        {chan0(48), 0.48f, "00"}, // step code 0
        {chan0(48), 0.60f, "+12"},
        {chan0(48), 0.41f, "-7"},
        {chan0(48), 0.97f, "==="},
        {chan0(48), 1.0f, "`"},
        {chan0(49), 0.0f, "1.0"}, // step volume
        {chan0(177), 0.0f, "C-2"},
        {chan0(177), 129.0f / 132, "IN 2"},
        {chan0(698), 60.0f / 127, "C3"},
        {chan0(700), 1.0f, "127"},
        {chan0(702), 1.0f, "5.000"},
        {chan0(705), 1.0f, "RND hold"},
        {chan0(706), 0.36817f, "2.50"},
        {synced, 15.0f / 26, "1/4"},
        {chan0(712), 0.0f, "<empty>"},
        {chan0(712), 2.0f / 16384, "Saw"},
        {chan0(713), 130.0f / 16384, "missing #130"},
        {chan0(716), 0.0f, "-100.0"},
        {chan0(720), 0.0f, "-12"},
        {chan0(721), 1.0f, "20000.0"},
        {chan0(724), 1.0f, "10.000"},
        {chan0(725), 1.0f, "30.000"},
        {chan0(725), 0.0f, "0.010"},
        {chan0(727), 0.0f, "0.010"},
        {chan0(741), 7.0f / 7, "Random"},
        {chan0(742), 10.0f / 17, "1/16"},
        {chan0(743), 0.0f, "1"},
        {chan0(744), 0.5f, ""}, // melody channels do not use the drum range
        {drum(698), 0.0f, "<empty>"},
        {drum(699), 1.0f, "ON"},
        {drum(705), 0.5f, "-6.02"},
        {drum(711), 0.5f, "A"},
        {drum(712), 1.0f, "To IFX.2"},
        {drum(712), 0.0f, "off"},
        {drum(1803), 1.0f, "G8"},
        {drum(1805), 0.0f, "off"},
        {-1, 0.5f, ""},
        {28641, 0.5f, ""},
        {30000, 0.5f, ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(display(c.index, c.value), c.text) << c.index << " at " << c.value;
}

TEST_F(ParamText, InsertParameterOfAnEmptySlotHasNoText) {
    env.insertHeld = false;
    EXPECT_EQ(display(chan0(31), 0.5f), "");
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
    for (int k = 0; k < 27; ++k)
        EXPECT_DOUBLE_EQ(beatsOfName(lfoRateSig[k]), lfoRateTime[k]) << lfoRateSig[k];
    for (int k = 0; k < 18; ++k)
        EXPECT_DOUBLE_EQ(beatsOfName(arpRateSig[k]), arpRateTime[k]) << arpRateSig[k];
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(beatsOfName(seqRateSig[k]), seqRateTime[k]) << seqRateSig[k];
        EXPECT_DOUBLE_EQ(beatsOfName(seqRateSig[k]) * 2.0 / 3.0, seqRateTime[8 + k]) << seqRateSig[k];
    }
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
    const NameCase cases[] = {
        {0, false, "Master.Volume"},
        {0, true, "Master.Volume"},
        {6, false, ""},
        {16, false, "SFX.Reverb.Level"},
        {17, false, "CH01:Chan.Mode"},
        {17, true, "Chan.Mode"},
        {chan0(36), false, "CH01:IFX.2.Param.3"},
        {chan0(47), false, "CH01:Seq.Vel.Amount"},
        {48, false, "CH01:[LN01/ST01]Note"},
        {prm::chanIndex(3, prm::laneStepVolume(1, 5)), false, "CH04:[LN02/ST06]Volume"},
        {prm::chanIndex(3, prm::laneStepVolume(1, 5)), true, "[LN02/ST06]Volume"},
        {chan0(437), false, "CH01:[LN03]Base"},
        {chan0(706), false, "CH01:LFO.Rate"},
        {chan0(706), true, "Melody:LFO.Rate"},
        {chan0(743), true, "Melody:Arp.Octave"},
        {chan0(744), false, ""},
        {drum(698), false, "CH10:[C0]Osc.Wave"},
        {drum(909), true, "Drum:[C1]Amp.Volume"},
        {drum(1802), false, "CH10:[E5]SFX.Reverb"},
        {drum(1803), true, "Drum:Key Range.Low"},
        {-1, false, ""},
        {28641, false, ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(name(c.index, c.bare), c.name) << c.index;
}

TEST_F(ParamText, NamesAndFormsFollowTheChannelsMode) {
    EXPECT_EQ(name(chan0(712), true), "Melody:Osc.1.Wave");
    env.mode[melodyChan] = 1;
    EXPECT_EQ(name(chan0(712), true), "Drum:[C0]To IFX");
    EXPECT_EQ(intForm(chan0(712), 1.0f), 2);
}

TEST_F(ParamText, Labels) {
    env.lfoSync[3] = true;
    const std::pair<int, const char*> cases[] = {
        {0, "dB"},
        {1, "Hz"},
        {3, "voices"},
        {4, ""},
        {chan0(17), "mode"},
        {chan0(21), ""},
        {chan0(25), "%"},
        {chan0(39), "note"},
        {chan0(42), "steps"},
        {chan0(43), "step"},
        {chan0(48), ""},
        {chan0(49), "%"},
        {chan0(702), "sec"},
        {chan0(704), "semitones"},
        {chan0(706), "Hz"},
        {prm::chanIndex(3, prm::lfoRate), "note"},
        {chan0(716), "cents"},
        {chan0(718), ""},
        {chan0(720), "dB/octave"},
        {chan0(728), "%"},
        {chan0(743), "octaves"},
        {drum(700), "semitones"},
        {drum(706), ""},
        {drum(711), "group"},
        {drum(1803), ""},
        {-1, ""},
        {28641, ""},
    };
    for (const auto& [index, text] : cases)
        EXPECT_EQ(label(index), text) << index;
}

} // namespace
