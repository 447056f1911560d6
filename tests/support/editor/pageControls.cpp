// The controls the display writes, for the display's tests: made by the editor's factories over
// the skin the harness wrote, at the places, with the images and tags the pages give them, and
// placed in the editor's control members in place of the construction's (which come back when the
// window closes). Each goes straight into the window's frame, moved by the place of the panel that
// holds it, so that the display is tested whatever the pages' construction makes so far.
#include "tests/support/editor/ondrixEditorProbe.h"

#include "dsp/lookupTables.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"

#include <cstdio>

using VSTGUI::CControl;

namespace {

// Where the panels lie in the window.
constexpr int pageX = 157;
// onStrip adds this to a y offset within the keyboard strip. The master fader's offset 46 lands at
// y 492.
constexpr int keyboardY = 446;
// Mixer-style faders have two frames, knobs 228.
constexpr int faderFrames = 2;
// Every mkAKnob here gets knobFrames. Every fader gets faderFrames, except the master fader, which
// is given 1 frame.
constexpr int knobFrames = 228;

} // namespace

// Does nothing until the window has a frame. firstTestControl and constructedControls are each set
// only while still unset. A repeated call therefore keeps the first count of controls and the
// construction's control members, not the test controls placed by an earlier call.
void tOndrixEditorProbe::placePageControls() {
    if (!frame) return;
    if (firstTestControl < 0) firstTestControl = controls.len();
    if (!constructedControls) constructedControls = ctl;
    // Adds a control to the frame and calls forget, which drops the factory's reference so the
    // frame holds the control. A null control from a factory passes through unchanged, leaving its
    // member null.
    const auto place = [this](CControl* control) {
        if (control) {
            frame->addView(control);
            control->forget();
        }
        return control;
    };
    // Positions inside the page area, the keyboard strip, or the channel list.
    const auto onPage = [](int x) { return pageX + x; };
    const auto onStrip = [](int y) { return keyboardY + y; };

    // The channel list.
    for (int ch = 0; ch < prm::numChans; ++ch) {
        // Rows are 26 px apart, so channel 2 sits 52 px below channel 0. Images are numbered from
        // 1, so ch 0 uses "button-channelNumber01".
        const int y0 = 26 * ch;
        char image[32];
        std::snprintf(image, sizeof image, "button-channelNumber%02d", ch + 1);
        ctl.chanNumber[ch] = place(mkOnoff2(31, 26 + y0, image, prm::chanIndex(ch, prm::chanOn)));
        ctl.chanLamp[ch] = place(mkKick(47, 36 + y0, "channel-indicator", evChanLamp + ch));
        // Channel 0 gets no link button, so chanLink[0] is left as it was.
        if (ch > 0)
            ctl.chanLink[ch] =
                place(mkOnoff2(46, 15 + y0, "channel-link", prm::chanIndex(ch, prm::chanLink)));
        ctl.chanSeq[ch] =
            place(mkOnoff2(57, 29 + y0, "channel-melody-normal", prm::chanIndex(ch, prm::chanMode)));
        // Lamps and meters are tagged with event numbers offset by the channel, not with parameter
        // indexes.
        ctl.chanMeter[ch] = place(mkHMeter(57, 45 + y0, "channel-meter", evChanLevel + ch));
    }

    // The read-out and the send effects.
    ctl.indicatorName = place(mkLabel(onPage(399), 260, 154, 11, "back-indicator", -1));
    ctl.indicatorValue = place(mkEdit(onPage(398), 272, 142, 11, "back-LCDinput", evBulkUpdate, true));
    const char* const sendButtons[2] = {"button-send-chorus", "button-send-reverb"};
    for (int e = 0; e < 2; ++e) {
        // Each send block lies 65 px below the previous one. Its three knobs are 47 px apart (page
        // x 416, 463, 510) and take the effect's parameters 0 to 2, while its level fader takes
        // parameter 3.
        ctl.sendOn[e] = place(mkOnoff2(onPage(398), 310 + 65 * e, sendButtons[e], prm::sfxOn + e));
        for (int i = 0; i < 3; ++i)
            ctl.sendKnob[e][i] = place(mkAKnob(onPage(416 + 47 * i), 329 + 65 * e, "knob1-big-left",
                                               prm::sfxParamIndex(e, i), knobFrames));
        ctl.sendLevel[e] = place(mkHFader(onPage(444), 311 + 65 * e, "send-level", "send-level-handle",
                                          prm::sfxParamIndex(e, 3), faderFrames));
    }

    // The keyboard strip.
    ctl.priority = place(mkOnoff4(20, onStrip(45), "keyboard-button", prm::priorityMode));
    // Meter 2*p+s sits at strip y 48+4p+2s, red for p 0 and green for p 1. For example, p 1, s 1
    // gives meter 3 at window y 500, tagged evMasterLevel+3.
    for (int p = 0; p < 2; ++p) {
        for (int s = 0; s < 2; ++s)
            ctl.outputMeter[2 * p + s] = place(mkHMeter(
                58, onStrip(48 + 4 * p + 2 * s),
                p == 0 ? "keyboard-levelmeter-red" : "keyboard-levelmeter-green", evMasterLevel + 2 * p + s));
        ctl.clipLamp[p] =
            place(mkKick(147, onStrip(47 + 4 * p), "keyboard-levelmeter-peak", evMasterClip + p));
    }
    ctl.masterFader =
        place(mkHFader(164, onStrip(46), "keyboard-faderback", "keyboard-fader", prm::masterVolume, 1));
    ctl.panic = place(mkOnoff4(265, onStrip(45), "keyboard-button", evBeatLamp));
    ctl.pitchWheel = place(
        mkVFader(106, onStrip(94), "keyboard-wheel", "keyboard-wheel-handle", evPitchWheel, faderFrames));
    ctl.modWheel =
        place(mkVFader(123, onStrip(94), "keyboard-wheel", "keyboard-wheel-handle", evModWheel, faderFrames));

    // The mixer: a strip per channel, then the global section.
    const auto strip = [&](tChanStrip& s, int ch, int y) {
        const int tag = prm::chanIndex(ch, 0);
        s.volume = place(mkHFader(onPage(8), y, "channel-level", "channel-level-handle",
                                  tag + prm::chanVolume, faderFrames));
        s.volumeText = place(mkLabel(onPage(8), y + 9, 34, 9, "back-LCDinput", -1));
        s.pan = place(
            mkHFader(onPage(100), y, "channel-pan", "channel-level-handle", tag + prm::chanPan, faderFrames));
        s.panText = place(mkLabel(onPage(100), y + 9, 27, 9, "back-LCDinput", -1));
        s.voiceLimit = place(mkLabel(onPage(157), y, 31, 9, "back-LCDinput", tag + prm::chanVoiceLimit));
        s.transpose = place(mkLabel(onPage(197), y, 31, 9, "back-LCDinput", tag + prm::chanTranspose));
        s.bus = place(mkDrop(onPage(237), y, 31, 9, "back-LCDinput", tag + prm::chanOutputBus));
        for (int k = 0; k < 2; ++k) {
            // The two send knobs are 58 px apart and raised 2 px above the row.
            s.send[k] = place(mkAKnob(onPage(276 + 58 * k), y - 2, "knob2-small-left",
                                      tag + prm::chanSendChorus + k, knobFrames));
            s.sendText[k] = place(mkLabel(onPage(300 + 58 * k), y, 27, 9, "back-LCDinput", -1));
        }
    };
    // Mixer rows use the same 26 px pitch as the channel list, starting at y 29.
    for (int ch = 0; ch < prm::numChans; ++ch)
        strip(ctl.mixer[ch], ch, 29 + 26 * ch);
    ctl.masterVoiceLimit = place(mkLabel(onPage(432), 168, 34, 11, "back-LCDinput", prm::masterVoiceLimit));
    // The three counters all carry evVoiceCount and differ only in x and width.
    const int counterX[numVoiceCounters] = {482, 498, 528};
    const int counterW[numVoiceCounters] = {16, 24, 24};
    for (int k = 0; k < numVoiceCounters; ++k)
        ctl.voiceCounter[k] =
            place(mkLabel(onPage(counterX[k]), 168, counterW[k], 11, "back-LCDinput", evVoiceCount));
    ctl.tempoField = place(mkEdit(onPage(432), 186, 51, 11, "back-LCDinput", evBPM, true));
    ctl.tempoSync = place(mkOnoff2(onPage(509), 186, "button-sync", evBPMSync));
    ctl.masterTranspose = place(mkLabel(onPage(432), 204, 62, 11, "back-LCDinput", prm::masterTranspose));
    ctl.tuningField = place(mkEdit(onPage(432), 222, 51, 11, "back-LCDinput", prm::masterTune, true));
    ctl.insertsButton = place(mkOnoff2(onPage(509), 204, "button-IFXs", prm::masterIFXOn));

    // The sequencer page.
    ctl.seqOn = place(mkOnoff2(onPage(10), 30, "button-seq", prm::seqOn));
    ctl.seqNoteOrder = place(mkDrop(onPage(10), 50, 60, 11, "back-LCDinput", prm::seqNoteOrder));
    ctl.seqRate = place(mkDrop(onPage(118), 50, 38, 11, "back-LCDinput", prm::seqRate));
    ctl.seqTriplet = place(mkOnoff2(onPage(161), 50, "button-triplet", prm::seqTriplet));
    ctl.seqSwing = place(mkAKnob(onPage(214), 32, "knob1-big-left", prm::seqSwing, knobFrames));
    ctl.seqLength = place(mkLabel(onPage(289), 50, 38, 11, "back-LCDinput", prm::seqLength));
    // The part buttons are 45 px apart and tagged from seqPageButtons+2 upward, one per part.
    const char* const partImages[numSeqParts] = {"button-0116", "button-1732", "button-3348", "button-4964"};
    for (int k = 0; k < numSeqParts; ++k)
        ctl.seqPart[k] =
            place(mkOnoff2(onPage(332 + 45 * k), 50, partImages[k], prm::seqPageButtons + 2 + k));
    ctl.seqSync = place(mkDrop(onPage(282), 30, 53, 11, "back-LCDinput", prm::seqSync));
    ctl.seqLatch = place(mkOnoff2(onPage(341), 30, "button-latch", prm::seqLatch));
    ctl.seqRoot = place(mkLabel(onPage(434), 30, 37, 11, "back-LCDinput", prm::seqRootPitch));
    ctl.seqVelAmount = place(mkAKnob(onPage(526), 32, "knob1-big-left", prm::seqVelAmount, knobFrames));
    for (int lane = 0; lane < prm::numLanes; ++lane) {
        // Lanes are 74 px apart, and each lane's base label sits 39 px below its on button.
        const int y0 = 74 * lane;
        ctl.laneOn[lane] = place(mkOnoff2(onPage(10), 89 + y0, "button-laneON", prm::laneOn(lane)));
        ctl.laneBase[lane] =
            place(mkLabel(onPage(10), 128 + y0, 27, 11, "back-LCDinput", prm::laneBase(lane)));
    }

    // The edit pages' common blocks.
    for (int mode = 0; mode < numEditModes; ++mode) {
        tEditCommon& common = ctl.edit[mode];
        strip(common.strip, 0, 419);
        for (int i = 0; i < 2; ++i) {
            common.ifxOn[i] = place(
                mkOnoff2(onPage(386), 88 + 68 * i, i == 0 ? "button-IFX1" : "button-IFX2", prm::ifxOn + i));
            common.ifxType[i] =
                place(mkDrop(onPage(433), 89 + 68 * i, 105, 9, "back-LCDinput", prm::ifxType + i));
            for (int j = 0; j < prm::ifxParams; ++j) {
                // Knobs are 47 px apart and the two effects' rows 68 px apart. Each name label
                // sits 30 px below its knob and 4 px to its left.
                common.ifxKnob[i][j] = place(mkAKnob(onPage(404 + 47 * j), 107 + 68 * i, "knob1-big-left",
                                                     prm::ifxParamLocal(i, j), knobFrames));
                common.ifxKnobName[i][j] =
                    place(mkLabel(onPage(400 + 47 * j), 137 + 68 * i, 33, 9, "back-LCDinput", -1));
            }
        }
    }

    // The melody page: one control per parameter.
    const auto melody = [this](int local) -> CControl*& { return ctl.melody[local - prm::modeFirst]; };
    const auto label = [&](int local, int x, int y, int w) {
        melody(local) = place(mkLabel(onPage(x), y, w, 11, "back-LCDinput", local));
    };
    const auto knob = [&](int local, int x, int y, const char* image) {
        melody(local) = place(mkAKnob(onPage(x), y, image, local, knobFrames));
    };
    const auto button = [&](int local, int x, int y, const char* image) {
        melody(local) = place(mkOnoff2(onPage(x), y, image, local));
    };
    const auto selector = [&](int local, int x, int y, int w, int h) {
        melody(local) = place(mkDrop(onPage(x), y, w, h, "back-LCDinput", local));
    };
    label(prm::keyLow, 468, 52, 30);
    label(prm::keyHigh, 508, 52, 30);
    label(prm::velLow, 328, 52, 30);
    label(prm::velHigh, 368, 52, 30);
    selector(prm::bendRange, 235, 52, 22, 11);
    knob(prm::glideTime, 35, 371, "knob1-big-left");
    button(prm::glideAuto, 69, 369, "button-auto");
    selector(prm::lfoWave, 58, 88, 62, 11);
    ctl.lfoIndicator[0] = place(mkHMeter(onPage(24), 104, "back-LFOshow-1", -1));
    ctl.lfoIndicator[1] = place(mkHMeter(onPage(24), 110, "back-LFOshow-2", -1));
    button(prm::lfoKeySync, 24, 202, "button-keysync");
    button(prm::lfoBPMSync, 78, 202, "button-BPMsync");
    knob(prm::lfoRate, 37, 160, "knob1-big-left");
    knob(prm::lfoLevel, 37, 122, "knob1-big-left");
    knob(prm::lfoDelayTime, 84, 122, "knob1-big-left");
    knob(prm::lfoAttackTime, 84, 160, "knob1-big-left");
    for (int o = 0; o < 2; ++o) {
        label(prm::oscWave + o, 182, 88 + 48 * o, 88);
        label(prm::oscSemitone + o, 217, 106 + 48 * o, 24);
        knob(prm::oscFinetone + o, 290, 90 + 48 * o, "knob1-big-center");
    }
    knob(prm::oscMix, 335, 90, "knob1-big-center");
    knob(prm::oscLFOAmount, 335, 138, "knob1-big-left");
    selector(prm::filterSlope, 157, 232, 30, 9);
    knob(prm::filterCutoff, 153, 192, "knob1-big-left");
    knob(prm::filterResonance, 197, 192, "knob1-big-left");
    knob(prm::filterMix, 241, 192, "knob1-big-left");
    knob(prm::filterEnvAmount, 285, 192, "knob1-big-center");
    knob(prm::filterKbdTracking, 329, 192, "knob1-big-center");
    knob(prm::filterLFOAmount, 329, 232, "knob1-big-left");
    knob(prm::filterEnvVelAmount, 329, 272, "knob1-big-left");
    knob(prm::ampEnvVelAmount, 329, 366, "knob1-big-left");
    // The two displays of each envelope: attack and decay points, then the release point.
    const auto point = [](CControl* control) { return dynamic_cast<vgcMultiFaderComponent*>(control); };
    // Builds an envelope display over page x0..x1 and window y0..y1, gives it curveEnvelope with
    // 256, and adds it to the frame the same way place does.
    const auto envelope = [&](int x0, int y0, int x1, int y1, const char* image, CControl* attack,
                              CControl* release) {
        auto* display = new vgcEnvAR(VSTGUI::CRect(onPage(x0), y0, onPage(x1), y1), findImage(image),
                                     point(attack), point(release));
        display->setCurve(curveEnvelope, 256);
        frame->addView(display);
        display->forget();
        return display;
    };
    for (int env = 0; env < numEnvelopes; ++env) {
        // The four parameters from first onward are taken as attack, decay, sustain and release.
        // The amp envelope's controls lie 94 px below the filter's; its attack box, for example,
        // is at y 386.
        const int first = env == envFilter ? prm::filterEnvAttack : prm::ampEnvAttack;
        const int dy = env == envFilter ? 0 : 94;
        melody(first) = place(mkEnvComp(onPage(156), 292 + dy, 32, 11, "env-1-a", first));
        melody(first + 1) = place(mkEnvComp(onPage(188), 292 + dy, 64, 11, "env-2-d", first + 1));
        melody(first + 2) =
            place(mkVFader(onPage(254), 245 + dy, "env-back-s", "env-3-s", first + 2, faderFrames));
        melody(first + 3) = place(mkEnvComp(onPage(265), 292 + dy, 41, 11, "env-4-r", first + 3));
        ctl.melodyEnv[env][0] =
            envelope(156, 245 + dy, 254, 304 + dy, "env-back-melody", melody(first), melody(first + 1));
        // The second display gets no image and no attack control, only the release one.
        vgcEnvAR* release = envelope(265, 245 + dy, 307, 304 + dy, nullptr, nullptr, melody(first + 3));
        release->setComponentY(vgcEnvAR::kRelease, 0.0f);
        release->setTail(false);
        ctl.melodyEnv[env][1] = release;
    }
    button(prm::arpActive, 24, 238, "button-arpON");
    button(prm::arpKeySync, 24, 256, "button-keysync");
    button(prm::arpLatch, 24, 274, "button-latch");
    knob(prm::arpGateTime, 87, 246, "knob1-big-left");
    selector(prm::arpPatternIndex, 58, 292, 62, 11);
    selector(prm::arpRate, 58, 310, 62, 11);
    selector(prm::arpOctave, 58, 328, 62, 11);

    // The drum page: the current slot's controls, the channel's key range and MIDI select.
    const auto drum = [this](int field) -> CControl*& { return ctl.drumSlot[field - prm::modeFirst]; };
    ctl.drumMIDISelect = place(mkOnoff2(onPage(137), 150, "button-MIDIsel", prm::drumMIDISelect));
    for (int k = 0; k < 2; ++k)
        ctl.drumKeyRange[k] =
            place(mkLabel(onPage(468 + 40 * k), 52, 30, 11, "back-LCDinput", prm::drumKeyLow + k));
    drum(prm::drumWave) = place(mkLabel(onPage(260), 156, 88, 11, "back-LCDinput", prm::drumWave));
    drum(prm::drumReverse) = place(mkOnoff2(onPage(217), 192, "button-reverse", prm::drumReverse));
    drum(prm::drumSemitone) = place(mkLabel(onPage(260), 174, 24, 11, "back-LCDinput", prm::drumSemitone));
    drum(prm::drumFinetone) =
        place(mkAKnob(onPage(330), 176, "knob1-big-center", prm::drumFinetone, knobFrames));
    // Each row lists a parameter, then its page x and window y; the loop below unpacks the rows
    // with a structured binding.
    const int drumKnobs[][3] = {
        {prm::drumCutoff, 227, 231},     {prm::drumResonance, 274, 231}, {prm::drumFilterVelAmount, 321, 231},
        {prm::drumVolume, 227, 295},     {prm::drumPan, 274, 295},       {prm::drumAmpVelAmount, 321, 295},
        {prm::drumSendChorus, 211, 104}, {prm::drumSendReverb, 279, 104}};
    for (const auto& [field, x, y] : drumKnobs)
        drum(field) = place(mkAKnob(onPage(x), y, "knob1-big-left", field, knobFrames));
    drum(prm::drumAttack) = place(mkEnvComp(onPage(222), 382, 44, 11, "env-1-a", prm::drumAttack));
    drum(prm::drumRelease) = place(mkEnvComp(onPage(266), 382, 85, 7, "env-4-r", prm::drumRelease));
    // The drum page has a single display that carries both the attack and the release controls.
    ctl.drumEnv =
        envelope(222, 349, 352, 394, "env-back-drum", drum(prm::drumAttack), drum(prm::drumRelease));
    drum(prm::drumHold) = place(mkOnoff2(onPage(221), 334, "button-hold", prm::drumHold));
    for (int k = 0; k < 2; ++k) {
        // The mute-group buttons take drumPageButtons+4 and +5, and the IFX buttons +6 and +7.
        // Rows are 18 px apart.
        ctl.muteGroup[k] =
            place(mkOnoff2(onPage(150), 102 + 18 * k, k == 0 ? "button-groupA" : "button-groupB",
                           prm::drumPageButtons + 4 + k));
        ctl.toIFX[k] = place(mkOnoff2(onPage(321), 102 + 18 * k, k == 0 ? "button-toIFX1" : "button-toIFX2",
                                      prm::drumPageButtons + 6 + k));
    }
    // Called only after every control and display has been placed.
    onCreated();
}
