// The setup page: each control changes its one field of the shared configuration and leaves what
// others changed; the page shows the record and the program's tuning scale and writes nothing; the
// cent fields take whole numbers for a user scale into the program, the record and the file; the
// defaults only after the question; the reset of the transient displays, which leaves the program
// as the host keeps it; the manual.
#include "editor-framework/controls/vgcTextLabel.h"
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/osAlert.h"
#include "platform/vst24/AEffect.h"
#include "tests/support/callRecord.h"
#include "tests/support/editor/editorFixture.h"
#include "tests/support/editor/notingOndrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using VSTGUI::CControl;

bool sameRecord(const tConfig& a, const tConfig& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string textOf(CControl* control) {
    const auto* label = dynamic_cast<VSTGUI::CTextLabel*>(control);
    return label && label->getText() ? label->getText() : "";
}

class SetupPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ed.ready()) << ed.error();
        {
            kavoSyncScope hold(syncConfig);
            savedConfig = config;
        }
        // The setup page open, so that its controls take clicks and text.
        engine().setParam(prm::editorPage, 1.0f);
        ed.settle();
        ASSERT_TRUE(editor().isPanelOpen(Ondrix_Editor::panelSetup));
    }
    void TearDown() override {
        // The configuration belongs to the process.
        kavoSyncScope hold(syncConfig);
        config = savedConfig;
    }

    tOndrixEditorProbe& editor() { return ed.editor(); }
    Ondrix& engine() { return ed.engine(); }
    tConfig record() {
        tConfig now;
        engine().getConfigValue(&now);
        return now;
    }
    // What "Ondrix.con" of the user folder holds.
    tConfig saved() {
        tConfig file;
        EXPECT_EQ(readConfigFile(engine().getPathUser() + "Ondrix.con", file), 0);
        return file;
    }
    CControl* control(int tag) { return editor().controlOf(tag); }

    tEditorHarness ed{&notingOndrixEntry};
    tConfig savedConfig{};
};

TEST_F(SetupPage, EachControlChangesItsOneFieldAndNothingElse) {
    engine().changeConfigValue([](tConfig& c) {
        c = tConfig{};
        c.ramsSwitch = 0;
    });
    struct Row {
        std::string name;
        int tag;
        float value;
        std::function<void(tConfig&)> field;
    };
    std::vector<Row> rows = {
        {"curve 6", tagVelocityCurves + 5, 1.0f, [](tConfig& c) { c.velocityCurve = 5; }},
        {"drum transpose", tagDrumMasterTranspose, 1.0f, [](tConfig& c) { c.drumMasterTranspose = 1; }},
        {"drum tune", tagDrumMasterTune, 1.0f, [](tConfig& c) { c.drumMasterTune = 1; }},
        {"keep tempo", tagKeepTempo, 0.5f, [](tConfig& c) { c.keepTempo = 1; }},
        {"keep bend range", tagKeepBendRange, 1.0f, [](tConfig& c) { c.keepBendRange = 1; }},
        {"mix-down", tagMixDown, 1.0f, [](tConfig& c) { c.mixDown = 1; }},
        {"RAMs, whatever the value", tagRamsSwitch, 0.0f, [](tConfig& c) { c.ramsSwitch = 1; }},
        {"auto load", tagAutoLoadPatch, 0.0f, [](tConfig& c) { c.autoLoadPatch = 0; }},
        {"part follow", tagSeqPartFollow, 0.4f, [](tConfig& c) { c.seqPartFollow = 0; }},
        {"computer keys", tagComputerKeyboard, 1.0f, [](tConfig& c) { c.computerKeyboard = 1; }},
        {"hover off", tagParamHover, 1.0f, [](tConfig& c) { c.paramHover = 0; }},
        {"overlay on", tagShowAssignMap + 1, 1.0f, [](tConfig& c) { c.showAssignMap = 1; }},
        {"sub-voices 0.75", tagSubVoices, 0.75f, [](tConfig& c) { c.subVoices = 8; }},
        {"sub-voices none", tagSubVoices, 0.0f, [](tConfig& c) { c.subVoices = 1; }},
        {"sub-voices 0.3", tagSubVoices, 0.3f, [](tConfig& c) { c.subVoices = 2; }},
        {"sub-voices 16x", tagSubVoices, 1.0f, [](tConfig& c) { c.subVoices = 16; }},
    };
    uint8_t tConfig::*const receive[] = {
        &tConfig::rxProgramChange, &tConfig::rxSpare,   &tConfig::rxVolume,    &tConfig::rxPan,
        &tConfig::rxExpression,    &tConfig::rxSustain, &tConfig::rxSostenuto, &tConfig::rxNRPN,
        &tConfig::rxRPN,           &tConfig::rxOmni};
    for (int k = 0; k < numMIDIReceive; ++k)
        rows.push_back({"receive " + std::to_string(k), tagMIDIReceive + k, 0.0f,
                        [field = receive[k]](tConfig& c) { c.*field = 0; }});
    for (const Row& row : rows) {
        tConfig expected = record();
        row.field(expected);
        editor().setupValueChanged(row.tag, row.value);
        EXPECT_TRUE(sameRecord(record(), expected)) << row.name;
    }
    EXPECT_TRUE(sameRecord(saved(), record())) << "every change is saved";

    // The overlay radio refreshes the assignment overlay; a click on a curve lights that one alone.
    editor().markOverlayStale();
    ed.click(tagShowAssignMap, 0.0f);
    EXPECT_EQ(record().showAssignMap, 0);
    EXPECT_TRUE(editor().overlayRefreshed());
    ed.click(tagVelocityCurves + 2, 0.0f);
    EXPECT_EQ(record().velocityCurve, 2);
    for (int k = 0; k < numVelocityCurves; ++k)
        EXPECT_EQ(editor().pageControls().velocityCurve[k]->getValue(), k == 2 ? 1.0f : 0.0f) << k;
}

TEST_F(SetupPage, WhatAnotherInstanceChangedSurvivesAndShowingThePageWritesNothing) {
    ed.idle(); // the editor's copy is read here
    // Another instance changes the shared record after this editor's last idle.
    engine().changeConfigValue([](tConfig& c) { c.velocityCurve = 6; });
    ed.click(tagKeepTempo, 0.0f); // a switch's click turns it over
    EXPECT_EQ(record().velocityCurve, 6);
    EXPECT_EQ(record().keepTempo, 1);
    EXPECT_EQ(saved().velocityCurve, 6);
    EXPECT_EQ(saved().keepTempo, 1);

    // Showing the page again after a tuning change keeps what changed meanwhile, and shows it.
    engine().changeConfigValue([](tConfig& c) { c.rxPan = 0; });
    const tConfig before = record();
    engine().setTuningScale(3);
    ed.settle();
    editor().updateSetup();
    EXPECT_TRUE(sameRecord(record(), before));
    EXPECT_EQ(control(tagMIDIReceive + 3)->getValue(), 0.0f);
}

TEST_F(SetupPage, ThePageShowsTheRecordAndTheProgramsTuningScale) {
    auto& page = editor().pageControls();
    editor().updateSetup();
    EXPECT_EQ(page.subVoices->getValue(), 0.75f) << "8 sub-voices";
    EXPECT_EQ(page.velocityCurve[3]->getValue(), 1.0f);

    // The host's forced mix-down: the switch shows on and is no button; afterwards it is again.
    constexpr int32_t hostCommands = vstFourCC('h', 'o', 's', 't');
    constexpr int32_t mixdown = vstFourCC('b', 'M', 't', 'O');
    ed.host().dispatch(effVendorSpecific, hostCommands, mixdown, nullptr, 0.0f);
    ASSERT_TRUE(engine().getForcedStereoMixdown());
    editor().updateSetup();
    EXPECT_EQ(control(tagMixDown)->getValue(), 1.0f);
    EXPECT_EQ(control(tagMixDown)->getBackground(), nullptr);
    ed.host().dispatch(effVendorSpecific, hostCommands, mixdown, nullptr, 1.0f);
    editor().updateSetup();
    EXPECT_EQ(control(tagMixDown)->getValue(), 0.0f);
    EXPECT_NE(control(tagMixDown)->getBackground(), nullptr);
    EXPECT_EQ(control(tagRamsSwitch)->getBackground(), nullptr);

    // A preset's offsets are shown and cannot be typed over.
    engine().setTuningScale(6);
    ed.settle();
    EXPECT_EQ(textOf(page.tuningScaleLabel), "Arabic Scale");
    EXPECT_EQ(textOf(page.cents[0]), "00");
    EXPECT_EQ(textOf(page.cents[1]), "+50");
    EXPECT_EQ(textOf(page.cents[4]), "-50");
    for (CControl* field : page.cents)
        EXPECT_FALSE(field->getMouseEnabled());

    // A user scale's are the user's.
    engine().changeConfigValue([](tConfig& c) {
        const int32_t cents[12] = {5, 0, -12};
        std::memcpy(c.userScaleCents[2], cents, sizeof cents);
    });
    engine().setTuningScale(10);
    ed.settle();
    EXPECT_EQ(textOf(page.tuningScaleLabel), "User Tuning Scale 3");
    EXPECT_EQ(textOf(page.cents[0]), "+5");
    EXPECT_EQ(textOf(page.cents[1]), "00");
    EXPECT_EQ(textOf(page.cents[2]), "-12");
    for (CControl* field : page.cents)
        EXPECT_TRUE(field->getMouseEnabled());

    // A whole number -99 .. 99 goes into the program, the record and the file.
    ed.commitText(tagTuningCents + 3, "12");
    EXPECT_EQ(engine().getTuningScaleCent(3), 12);
    EXPECT_EQ(record().userScaleCents[2][3], 12);
    EXPECT_EQ(saved().userScaleCents[2][3], 12);
    EXPECT_EQ(textOf(page.cents[3]), "+12");
    for (const char* text : {"100", "-100", "abc", "nan", "5.5", ""}) {
        ed.commitText(tagTuningCents + 3, text);
        EXPECT_EQ(engine().getTuningScaleCent(3), 12) << text;
        EXPECT_EQ(record().userScaleCents[2][3], 12) << text;
        EXPECT_EQ(textOf(page.cents[3]), "+12") << text;
    }
    ed.commitText(tagTuningCents + 3, "-99");
    EXPECT_EQ(saved().userScaleCents[2][3], -99);
}

TEST_F(SetupPage, TheDefaultsComeOnlyAfterTheQuestionAndTheManualOpensAsAFile) {
    engine().changeConfigValue([](tConfig& c) {
        c.velocityCurve = 0;
        c.keepTempo = 1;
    });
    const tConfig changed = record();
    ed.alerts.answer(kOsAlertFirstButton + 1); // "CANCEL"
    ed.click(tagLoadDefaultConfig, 0.0f);
    ASSERT_EQ(ed.alerts.alerts().size(), 1u);
    EXPECT_EQ(ed.alerts.alerts()[0].message, "Kestrova Ondrix");
    EXPECT_EQ(ed.alerts.alerts()[0].informative, "Are you sure?\n\nLoad Default Configurations");
    EXPECT_THAT(ed.alerts.alerts()[0].buttons, ElementsAre("OK", "CANCEL"));
    EXPECT_TRUE(sameRecord(record(), changed));

    ed.alerts.answer(kOsAlertFirstButton); // "OK"
    ed.click(tagLoadDefaultConfig, 0.0f);
    EXPECT_TRUE(sameRecord(record(), tConfig{}));
    // A file read back always holds these two switches on.
    tConfig defaultsRead{};
    defaultsRead.keepBendRange = 1;
    defaultsRead.ramsSwitch = 1;
    EXPECT_TRUE(sameRecord(saved(), defaultsRead));
    EXPECT_EQ(editor().pageControls().velocityCurve[3]->getValue(), 1.0f);

    // The manual: the application folder's file, handed over as a file, whether it exists or not.
    ed.click(tagManual, 0.0f);
    ASSERT_EQ(ed.launcher.requests().size(), 1u);
    EXPECT_EQ(ed.launcher.requests()[0].kind, OsLaunchRequest::Kind::file);
    EXPECT_EQ(ed.launcher.requests()[0].target, std::string((engine().getPathApp() + "Ondrix.pdf").c()));
}

TEST_F(SetupPage, AResetClearsTheTransientDisplaysAndLeavesTheProgramAsTheHostKeepsIt) {
    editor().playKeyboard(0, 60, 0.8f, false);
    editor().playDrumSlot(0, 5, true);
    editor().setPeakVoices(12);
    ASSERT_TRUE(editor().keyShownDown(0, 60 - 21));
    ASSERT_EQ(editor().padHold(0, 5), 1);
    clearNotedCalls();
    editor().Ondrix_Editor::resetGUI();
    EXPECT_FALSE(editor().keyShownDown(0, 60 - 21));
    EXPECT_EQ(editor().padHold(0, 5), 0);
    EXPECT_EQ(editor().getPeakVoices(), 0);
    EXPECT_EQ(textOf(editor().peakLabel()), "0");
    EXPECT_THAT(notedEngineCalls("updateVoices"), ElementsAre("updateVoices(true)"));
    for (int chan = 0; chan < prm::numChans; ++chan)
        EXPECT_EQ(editor().seqPlayStepOf(chan), 0) << chan;

    // With the part following the play position, a resume moves no channel's part.
    engine().changeConfigValue([](tConfig& c) { c.seqPartFollow = 1; });
    engine().setParam(prm::chanIndex(3, prm::seqPart), 2.0f / 3.0f);
    const std::vector<uint8_t> before = ed.host().getChunk();
    editor().setPeakVoices(7);
    ed.host().suspend();
    ed.host().resume();
    ed.settle();
    EXPECT_EQ(editor().getPeakVoices(), 0) << "the views were reset";
    EXPECT_EQ(engine().getSeqPart(3), 2);
    EXPECT_TRUE(ed.host().getChunk() == before) << "the program changed";
}

} // namespace
