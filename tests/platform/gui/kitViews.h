#pragma once

// Small views for the kit's tests: one that answers the mouse as told and records what reached
// it, one that fills a rectangle, and a control that edits from press to release.

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"

#include <vector>

struct tMouseLog {
    int downs = 0;
    int moves = 0;
    int ups = 0;
    int cancels = 0;
    int wheels = 0;
    VSTGUI::CPoint lastPoint;
    int32_t lastButtons = 0;
};

class tProbeView : public VSTGUI::CView {
public:
    tProbeView(const VSTGUI::CRect& size, VSTGUI::CMouseEventResult answer = VSTGUI::kMouseEventHandled)
        : CView(size), answer(answer) {}

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override {
        ++log.downs;
        note(where, buttons);
        return answer;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override {
        ++log.moves;
        note(where, buttons);
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override {
        ++log.ups;
        if (buttons.isCancel()) ++log.cancels;
        note(where, buttons);
        return VSTGUI::kMouseEventHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, const float& distance,
                 const VSTGUI::CButtonState& buttons) override {
        (void)distance;
        ++log.wheels;
        note(where, buttons);
        return answer == VSTGUI::kMouseEventHandled;
    }

    VSTGUI::CMouseEventResult answer;
    tMouseLog log;

private:
    void note(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) {
        log.lastPoint = where;
        log.lastButtons = buttons;
    }
};

// Fills `area` (in its parent's coordinates, which may reach beyond the view) with a colour.
class tFillView : public VSTGUI::CView {
public:
    tFillView(const VSTGUI::CRect& size, const VSTGUI::CRect& area, VSTGUI::CColor color)
        : CView(size), area(area), color(color) {}
    void draw(VSTGUI::CDrawContext* context) override {
        context->setFillColor(color);
        context->drawRect(area, VSTGUI::kDrawFilled);
    }
    VSTGUI::CRect area;
    VSTGUI::CColor color;
};

// A control that edits while pressed and shows its value as grey.
class tDragControl : public VSTGUI::CControl {
public:
    using CControl::CControl;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override {
        (void)where;
        (void)buttons;
        beginEdit();
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override {
        (void)where;
        if (buttons.isCancel()) ++cancels;
        endEdit();
        return VSTGUI::kMouseEventHandled;
    }
    void draw(VSTGUI::CDrawContext* context) override {
        const auto level = static_cast<uint8_t>(getValue() * 255.0f);
        context->setFillColor(VSTGUI::CColor{level, level, level, 255});
        context->drawRect(getViewSize(), VSTGUI::kDrawFilled);
    }
    int cancels = 0;
};

// Records the value of every report a control makes.
struct tValueLog : VSTGUI::IControlListener {
    void valueChanged(VSTGUI::CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

// A film strip of `frames` frames, each width x frameHeight pixels, frame i filled with color(i).
template <class ColorOf>
VSTGUI::CBitmap* makeStrip(int32_t width, int32_t frameHeight, int32_t frames, ColorOf color) {
    std::vector<VSTGUI::CColor> pixels(static_cast<std::size_t>(width * frameHeight * frames));
    for (int32_t y = 0; y < frameHeight * frames; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = color(y / frameHeight);
    VSTGUI::IPlatformBitmap* platform =
        VSTGUI::IPlatformBitmap::createFromPixels(width, frameHeight * frames, pixels.data());
    auto* bitmap = new VSTGUI::CBitmap(platform);
    platform->forget();
    return bitmap;
}
