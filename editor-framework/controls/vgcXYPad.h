// A pad with labelled handles that the user drags, over a background and legends. A drag places
// the handle under the press and reports hit index / handle count, so the listener tells which
// handle moved; it reads the positions with getPos. Handles and legends are text labels the pad
// owns and draws itself, in the pad's parent coordinates like the pad.
#pragma once

#include "editor-framework/controls/vgcControl.h"
#include "framework/core/ferolArray.h"

#include <cstdint>
#include <vector>

class vgcTextLabel;

class vgcXYPad : public vgcControl {
public:
    // The side of a handle's label.
    static constexpr double kHandleSize = 12.0;

    struct tComponent {
        vgcTextLabel* label = nullptr;
        // Pixels from the pad's left and top; -1 while unset: such a handle is neither drawn nor
        // hit.
        int32_t x = -1;
        int32_t y = -1;
    };
    struct tLegend {
        ferolArray<vgcTextLabel*> labels;
        VSTGUI::CColor text = VSTGUI::kWhiteCColor;
        VSTGUI::CColor back = VSTGUI::kTransparentCColor;
    };

    // components: the handle count (below 0 counts as 0); labelStyle: the handle labels' style
    // when not 0.
    vgcXYPad(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag, int components,
             VSTGUI::CBitmap* background, long labelStyle);
    ~vgcXYPad() override;

    void draw(VSTGUI::CDrawContext* context) override;
    // A press off every handle is swallowed; a left press on one begins a drag.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    int getNumComponents() const { return static_cast<int>(handles.size()); }
    // Replaces every handle by n unset ones (below 0 counts as 0).
    void setNumComponents(int n, int labelStyle);
    // Null outside the handles.
    const tComponent* getComponent(int i) const;
    // The handle the last press or wheel turn hit; -1 for none.
    int getHitComponent() const { return hit; }
    // The position as a fraction of the pad's width - 1 and height - 1 (0 along a side of one
    // pixel); nothing for a handle that does not exist.
    void getPos(int i, float* x, float* y) const;
    // Fractions of the pad's width and height.
    void setPos(int i, float x, float y);
    // Pixels from the pad's left and top; the label is centred on the point and kept inside the
    // pad. True when the position changed.
    bool setPos(int i, int x, int y);
    // A background with an alpha of 0 makes the label transparent.
    void setHandleColors(int i, const VSTGUI::CColor& text, const VSTGUI::CColor& back);
    void setLegendColor(int i, const VSTGUI::CColor& text, const VSTGUI::CColor& back);
    // Filled behind the handles when there is no background bitmap and its alpha is not 0.
    void setBackColor(VSTGUI::CColor colour);
    VSTGUI::CColor getBackColor() const { return backColour; }
    // The first placed handle whose label holds the point becomes the hit one; false for none.
    bool findHitComponent(VSTGUI::CPoint where);
    // Replaces every legend by n legends without labels.
    void setNumLegends(int n);
    int getNumLegends() const { return legends.len(); }
    // Null outside the legends.
    tLegend* getLegend(int i) const;
    // Gives legend i n new labels (one line, white on transparent) when it has another count;
    // the caller places them and gives them their texts.
    void setNumLegendLabels(int i, int n);

    // The drawing steps, in order; the grid steps draw nothing here.
    virtual void drawBackground(VSTGUI::CDrawContext* context);
    virtual void drawBeforeGrid(VSTGUI::CDrawContext* context);
    virtual void drawGrid(VSTGUI::CDrawContext* context);
    virtual void drawLegends(VSTGUI::CDrawContext* context);
    virtual void drawAfterGrid(VSTGUI::CDrawContext* context);
    virtual void drawHandles(VSTGUI::CDrawContext* context);

private:
    void releaseHandles();
    void releaseLegendLabels(tLegend& legend);

    VSTGUI::CColor backColour = VSTGUI::kBlackCColor;
    std::vector<tComponent> handles;
    int32_t hit = -1;
    bool dragging = false;
    ferolArray<tLegend> legends;
};
