#pragma once

// The painters of the default skin. Each draws one frame of an image in logical pixels at the
// origin (tFrameBox gives its size and which frame it is); the renderer scales the same drawing
// for every variant, so an @2x image is the 1x drawing at twice the resolution. Frames of one
// image always differ visibly: a control's states must be told apart at a glance.

#include "tools/skingen/skinImages.h"

#include <cstdint>

// The palette of the look being drawn: every colour a painter names is the default drawing's, and
// tone gives the one to draw instead; null draws the default drawing's own colours.
void setPainterTone(uint32_t (*tone)(uint32_t));

// Panel background with a border and its title (the text) in the top band.
void paintPanel(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Field backgrounds; the variant picks the look.
enum tFieldLook : int {
    kFieldLCD,          // value fields, selectors and labels of the pages
    kFieldIndicator,    // the read-out's name line
    kFieldGlossy,       // the keyboard strip's category line and program name
    kFieldSeqEven,      // step cells of even beat groups
    kFieldSeqOdd,       // step cells of odd beat groups
    kFieldSeqSelected,  // step cells inside the selection
    kFieldSeqPlaying,   // the step being played
    kFieldTuningBlack,  // cent fields of the black keys
    kFieldTuningWhite,  // cent fields of the white keys
    kFieldName,         // a channel name
    kFieldNameSelected, // the current channel's name
    kFieldNameCombi,    // a channel name inside the browsed combination
};
// Fields are drawn at the field's origin and clipped to its size, so the look keeps its edges on
// the top and left only: whatever the field cuts off on the right and bottom is plain fill.
void paintField(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Rounded button, off then lit; the text is its caption (none on small buttons).
void paintButton(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Small lamps: off then lit. The variant is the lamp colour.
enum tLampColor : int { kLampGreen, kLampRed, kLampAmber };
void paintLamp(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Arrow buttons; variant 0 points left, 1 right.
void paintArrow(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Velocity-curve buttons: the variant (0 .. 6) picks the curve shown.
void paintCurveButton(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Four-state switch: off, pressed while off, pressed while on, on. Variant 0 is a captioned key,
// variant 1 a bare lamp (the drum pads' lights).
void paintSwitch(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// White keys up and down; the variant is the shape (which corners the black keys cover).
enum tKeyShape : int { kKeyLeftA, kKeyCnF, kKeyD, kKeyEnB, kKeyG, kKeyA, kKeyRightC };
void paintWhiteKey(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);
void paintBlackKey(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Drum pads up and down; variant 0 white-key pad, 1 black-key pad.
void paintPad(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Knob strip: a disc with an indicator swept over 270 degrees; the arc grows from the minimum, or
// from the centre for the bipolar variant (1).
void paintKnob(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Fader backs, off then on (the fader shows the lit frame between its start and the handle).
enum tTrackLook : int {
    kTrackHorizontal, // a groove across
    kTrackVertical,   // a groove down
    kTrackWheel,      // the keyboard's wheels
    kTrackStepEven,   // step-volume cells of even beat groups
    kTrackStepOdd,    // and of odd ones
    kTrackMaster,     // the master fader: one frame with a scale
};
void paintTrack(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Fader and envelope handles, one frame.
enum tHandleLook : int { kHandleFader, kHandleWheel, kHandleStep, kHandleEnvelope };
void paintHandle(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Meters, off segments over lit ones; the variant is the colour.
enum tMeterColor : int { kMeterChannel, kMeterMain, kMeterSub, kMeterLFO };
void paintMeter(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Envelope display background: a grid.
void paintEnvelopeGrid(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);

// Channel-row strip that the channel list's sequencer button wears: off then on (its lamp). The
// variant is kind × 8 + state, kind 0 melody, 1 drum.
enum tRowState : int { kRowSelected, kRowNormal, kRowOff, kRowNormalCombi, kRowOffCombi };
void paintChannelRow(cairo_t* cr, const tFrameBox& frame, const tPainter& painter);
