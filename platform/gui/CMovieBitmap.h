// Display controls whose look the editor's own classes draw: the level meter keeps its fields
// only; the film-strip picture draws the frame its value selects when used bare.
#pragma once

#include "platform/gui/CControl.h"

namespace VSTGUI {

// A level meter: an on and an off bitmap, a segment count and a style (kHorizontal or kVertical,
// with kLeft/kRight or kTop/kBottom for where it fills from). Bare, it draws its background.
class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);

    CBitmap* getOnBitmap() const { return onBitmap; }
    CBitmap* getOffBitmap() const { return offBitmap; }
    void setNbLed(int32_t count) { nbLed = count; }
    int32_t getNbLed() const { return nbLed; }
    int32_t getStyle() const { return style; }
    void setDecreaseStepValue(float step) { decreaseStep = step; }
    float getDecreaseStepValue() const { return decreaseStep; }

protected:
    ~CVuMeter() override;

    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
    float decreaseStep = 0.1f;
};

// A picture of n frames stacked top to bottom, each heightOfOneImage high (0: the bitmap's
// height / n); frame round(value x (n - 1)) shows, nothing for a value below 0.
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                 double heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    int32_t getNumSubPixmaps() const { return subPixmaps; }
    double getHeightOfOneImage() const { return heightOfOneImage; }
    CPoint getOffset() const { return offset; }

    void draw(CDrawContext* context) override;

protected:
    int32_t subPixmaps;
    double heightOfOneImage;
    CPoint offset;
};

} // namespace VSTGUI
