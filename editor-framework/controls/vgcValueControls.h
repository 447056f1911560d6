// The value controls of the editor: knobs, sliders and faders (dragged and turned by the kit),
// the handle-only fader of the envelope display, the level meter, the film-strip picture and the
// colour area. Each draws its attached label last, except the area.
#pragma once

#include "editor-framework/controls/vgcControl.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CSlider.h"

// A knob drawn as a pointer line (or a handle bitmap at its tip) over the background.
class vgcKnob : public vgcValueMixin<VSTGUI::CKnob> {
public:
    vgcKnob(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
            VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle);
};

// A film-strip knob of n frames stacked top to bottom (n below 1 counts as 1).
class vgcAnimKnob : public vgcValueMixin<VSTGUI::CAnimKnob> {
public:
    vgcAnimKnob(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                VSTGUI::CBitmap* background, long n);

    // Dirty when the value differs from the value last drawn, or when marked: a value set from
    // the editor's queue is drawn at the same idle.
    bool isDirty() const override;
};

// A handle travelling from minPos to maxPos over the background; the handle is drawn opaque.
class vgcSlider : public vgcValueMixin<VSTGUI::CSlider> {
public:
    vgcSlider(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
              VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle, long minPos, long maxPos, long style,
              const VSTGUI::CPoint& handleOffset);
};

// A slider whose background holds two frames, off then on (stacked for a horizontal fader, side by
// side for a vertical one): the part between the start and the handle shows lit. The handle
// travels so that its middle follows the pointer, centred across the fader. A value below 0 (an
// event code nobody set back) hides the handle and is kept.
class vgcFader : public vgcSlider {
public:
    vgcFader(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
             VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle, long style,
             const VSTGUI::CPoint& handleOffset);

    void draw(VSTGUI::CDrawContext* context) override;
    // The handle's leading edge from the fader's leading edge (left, or top), handle offset
    // included.
    double handleAlong() const;
};

// A point of the envelope display: a horizontal fader whose drag moves the handle by the mouse's
// movement instead of jumping to the click.
class vgcMultiFaderComponent : public vgcFader {
public:
    vgcMultiFaderComponent(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                           VSTGUI::CBitmap* handle, VSTGUI::CBitmap* background);
};

// A level meter over one bitmap of an off and an on frame (stacked for a horizontal meter, side
// by side for a vertical one), lit in whole segments from the left (kLeft) or right, or from the
// top (kTop) or bottom. It shows the value it is given and keeps no peak. A click reports the
// value unchanged.
class vgcLvMeter : public vgcMixin<VSTGUI::CVuMeter> {
public:
    // segments below 1: one per pixel of the bitmap along the meter, or 1 without a bitmap.
    vgcLvMeter(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
               VSTGUI::CBitmap* background, long segments, long style);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
};

// A picture of n frames stacked top to bottom (n below 1 counts as 1), the frame chosen by the
// value; nothing while the value is below 0. A click reports the value unchanged.
class vgcMovieBitmap : public vgcMixin<VSTGUI::CMovieBitmap> {
public:
    vgcMovieBitmap(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                   VSTGUI::CBitmap* background, long n);

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
};

// A filled area (or a bitmap) that is a hot area as well. Its value is 3.0, outside every other
// control's range, so that a click on it is told apart.
class vgcArea : public vgcControl {
public:
    static constexpr float kAreaValue = 3.0f;

    // Transparent when the colour's alpha is 0.
    vgcArea(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag, VSTGUI::CColor colour);
    // Transparent without a bitmap.
    vgcArea(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
            VSTGUI::CBitmap* background);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CColor getColor() const { return colour; }

private:
    VSTGUI::CColor colour;
};
