// The attack-release envelope display: a line rising to the attack point, a release curve shaped
// by a table down to the release point, and an optional horizontal tail after it. The two points
// are handle-only faders (vgcMultiFaderComponent) that the user drags; the display places them.
//
// The display owns neither point: they live in the same view container as the display (their
// rectangles and the display's share one coordinate space), and the display draws them again over
// its lines. It takes no mouse itself (no listener, tag -1), so presses reach the points.
#pragma once

#include "editor-framework/controls/vgcControl.h"

#include <cstdint>

class vgcMultiFaderComponent;

class vgcEnvAR : public vgcControl {
public:
    static constexpr int kAttack = 0;
    static constexpr int kRelease = 1;
    static constexpr int kNumComponents = 2;
    // The line colour until the editor gives the skin's (setLineColour).
    static constexpr VSTGUI::CColor kLineColour = {0xFE, 0xFE, 0xFE, 0xFF};

    // Where a point's handle sits, in pixels from the display's left and top, and the width of the
    // point's travel.
    struct tComponent {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
    };

    // The handle size comes from the release point's handle bitmap (0 without one). Both points
    // start at value 0 and level 1: the release point is placed right after the attack handle.
    vgcEnvAR(const VSTGUI::CRect& rect, VSTGUI::CBitmap* background, vgcMultiFaderComponent* attack,
             vgcMultiFaderComponent* release);

    void draw(VSTGUI::CDrawContext* context) override;

    // The release shape: entries 1 to length + 1 are read, so the table holds at least length + 2
    // values between 0 and 1, read backwards from the attack level (1) to the release level (0).
    // Without a table (or with a length of 0) the release is a straight line.
    void setCurve(const float* curve, unsigned int length);
    // Sets point i's value (0 to 1 along its travel). The attack's value also moves the release
    // point's travel to start right after the attack handle.
    void setComponentValue(int i, float value);
    // Sets point i's height: level 1 at the top, 0 with the handle at the bottom.
    void setComponentY(int i, float level);
    void setTail(bool on);
    // The colour of the lines and the curve; a skin sets it with its text colours, so that the
    // lines read on the skin's own grid.
    void setLineColour(const VSTGUI::CColor& colour);
    const VSTGUI::CColor& getLineColour() const { return lineColour; }

    // ---- Read-outs ----------------------------------------------------------------------------
    // Point i's record; i outside 0..1 reads the attack's.
    const tComponent& getComponentRecord(int i) const;
    vgcMultiFaderComponent* getComponent(int i) const;
    int32_t getHandleWidth() const { return handleWidth; }
    int32_t getHandleHeight() const { return handleHeight; }
    bool getTail() const { return tail; }

private:
    static bool validComponent(int i) { return i >= 0 && i < kNumComponents; }
    // The handle's offset along a travel of the width at the value.
    int32_t handleOffset(int32_t width, float value) const;
    // Moves point i's view and mouse area to its record.
    void placeComponent(int i);

    vgcMultiFaderComponent* components[kNumComponents];
    const float* curve = nullptr;
    uint32_t curveLength = 0;
    tComponent records[kNumComponents];
    int32_t handleWidth = 0;
    int32_t handleHeight = 0;
    bool tail = true;
    VSTGUI::CColor lineColour = kLineColour;
};
