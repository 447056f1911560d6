/*
 * The level meter holds a reference on both of its bitmaps for its lifetime and keeps its settings
 * for subclasses to draw. The film-strip picture draws, through the shared film helpers, the frame
 * of its background that its value selects.
 */
#include "platform/gui/CMovieBitmap.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CButtons.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size), onBitmap(onBitmap), offBitmap(offBitmap), nbLed(nbLed), style(style) {
    if (onBitmap) onBitmap->remember();
    if (offBitmap) offBitmap->remember();
}

CVuMeter::~CVuMeter() {
    if (onBitmap) onBitmap->forget();
    if (offBitmap) offBitmap->forget();
}

CMovieBitmap::CMovieBitmap(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                           double heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(filmFrameHeight(heightOfOneImage, background, subPixmaps, size)), offset(offset) {}

void CMovieBitmap::draw(CDrawContext* context) {
    // A negative value draws nothing; the dirty flag is cleared either way.
    if (value >= 0.0f) {
        drawFilmFrame(context, getBackground(), size, filmFrameIndex(*this, subPixmaps), heightOfOneImage,
                      offset);
    }
    setDirty(false);
}

} // namespace VSTGUI
