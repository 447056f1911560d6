// Drawing over a cairo image surface. Coordinates are the kit's unzoomed ones; the context's
// scale (the frame's zoom) maps them to device pixels. A container moves the origin to its own
// top left (`translate`) and narrows the clip to itself while its children draw.
#pragma once

#include "platform/gui/guiTypes.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace VSTGUI {

class CBitmap;
class CFontDesc;
class IPlatformBitmap;

enum CDrawStyle : int32_t {
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CDrawMode : int32_t {
    kAliasing = 0,
    kAntiAliasing = 1,
};

// The smallest size (in units) a text is shrunk to so that it fits its box.
inline constexpr double kMinFittedFontSize = 8.0;

// How a text is drawn so that it fits a width: the text (shortened, with an ellipsis, only when
// nothing else fits), the family and size it is drawn in, and the width it then takes.
struct CTextFit {
    std::string text;
    std::string family;
    double size = 0.0;
    double width = 0.0;
    bool narrow = false;
    bool shortened = false;
};

class CDrawContext {
public:
    // Draws into the bitmap's pixels, `scale` device pixels per unit; the clip starts as the
    // whole bitmap. The bitmap must outlive the context.
    explicit CDrawContext(IPlatformBitmap* target, double scale = 1.0);
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    double getScaleFactor() const { return scale; }

    // Clip, in the current coordinates. `setClipRect` replaces the clip (within the target).
    virtual void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& out) const;
    void resetClipRect();
    // Moves the origin by `by` (undone by `restoreGlobalState`).
    void translate(const CPoint& by);
    // The current origin in the target's unzoomed coordinates.
    CPoint getOffset() const { return state.offset; }

    void saveGlobalState();
    void restoreGlobalState();

    void setFrameColor(const CColor& color) { state.frameColor = color; }
    CColor getFrameColor() const { return state.frameColor; }
    void setFillColor(const CColor& color) { state.fillColor = color; }
    CColor getFillColor() const { return state.fillColor; }
    void setFontColor(const CColor& color) { state.fontColor = color; }
    CColor getFontColor() const { return state.fontColor; }
    // Takes a reference to the font; null leaves the current one.
    void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return state.font; }
    void setLineWidth(double width) { state.lineWidth = width; }
    double getLineWidth() const { return state.lineWidth; }
    void setDrawMode(CDrawMode mode) { state.drawMode = mode; }
    CDrawMode getDrawMode() const { return state.drawMode; }
    // Multiplies every colour's and bitmap's alpha (0 to 1).
    void setGlobalAlpha(float alpha);
    float getGlobalAlpha() const { return state.globalAlpha; }

    // Lines and shapes: strokes in the frame colour with the line width, round caps and joins;
    // fills in the fill colour.
    virtual void drawLine(const CPoint& from, const CPoint& to);
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    virtual void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    virtual void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    // A path built point by point, then drawn (and cleared) by `drawPath`.
    virtual void beginPath();
    virtual void pathMoveTo(const CPoint& to);
    virtual void pathLineTo(const CPoint& to);
    virtual void pathCurveTo(const CPoint& control1, const CPoint& control2, const CPoint& to);
    void closePath();
    virtual void drawPath(CDrawStyle style = kDrawStroked);

    // The part of the bitmap from `offset` (in its logical units) fills `dest`.
    virtual void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(),
                            float alpha = 1.0f);
    // Text in the font colour and font, centred vertically in the rectangle and clipped to it.
    virtual void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                            bool antialias = true);
    // Text whose baseline starts at the point.
    virtual void drawString(const char* text, const CPoint& origin, bool antialias = true);
    double getStringWidth(const char* text);
    // How the text fits `width` in the current font: as it is when it fits; else whole in the
    // font's narrow face; else whole in the narrow face (or the font's own without one) at the
    // largest size down to kMinFittedFontSize (or the font's size when that is smaller) that fits;
    // else at that smallest size, cut after a whole character and ended with an ellipsis.
    // Measured unhinted, so the fit is the same at every scale.
    CTextFit fitString(const char* text, double width);
    // Text as `drawString` into the rectangle, fitted to its width as `fitString` says.
    void drawFittedString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                          bool antialias = true);

protected:
    cairo_t* cairo() const { return cr; }

private:
    struct State {
        CColor frameColor = kBlackCColor;
        CColor fillColor = kWhiteCColor;
        CColor fontColor = kWhiteCColor;
        CFontDesc* font = nullptr;
        double lineWidth = 1.0;
        CDrawMode drawMode = kAntiAliasing;
        float globalAlpha = 1.0f;
        CPoint offset;
        CRect clip; // in the target's unzoomed coordinates
    };
    void applyClip();
    void setSourceColor(const CColor& color);
    void selectFont(bool antialias = true);
    void selectFace(const std::string& family, double size, bool antialias);
    double measure(const std::string& text, const std::string& family, double size);
    void showText(const std::string& text, const CPoint& origin);
    void finishShape(CDrawStyle style);

    IPlatformBitmap* target;
    double scale;
    cairo_t* cr;
    State state;
    std::vector<State> saved;
    // While a fitted text draws: the face and size that replace the font's.
    const CTextFit* fitted = nullptr;
};

// One drawing call seen by a recording context: its name and its rectangle in the target's
// unzoomed coordinates (a line's from and to as left/top and right/bottom), with the clip then.
// A path also lists the points it was built from (a curve's end point), in order, in the same
// coordinates, as given: drawing may merge segments that run on in one direction.
struct CDrawRecord {
    std::string operation;
    CRect rect;
    CRect clip;
    std::string text;
    std::vector<CPoint> points;
};

// A context that draws as its base does and also lists every call, for tests of what was drawn.
class CRecordingDrawContext : public CDrawContext {
public:
    CRecordingDrawContext(IPlatformBitmap* target, double scale, std::vector<CDrawRecord>& log);

    void setClipRect(const CRect& clip) override;
    void drawLine(const CPoint& from, const CPoint& to) override;
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) override;
    void beginPath() override;
    void pathMoveTo(const CPoint& to) override;
    void pathLineTo(const CPoint& to) override;
    void pathCurveTo(const CPoint& control1, const CPoint& control2, const CPoint& to) override;
    void drawPath(CDrawStyle style = kDrawStroked) override;
    void drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint(),
                    float alpha = 1.0f) override;
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true) override;
    void drawString(const char* text, const CPoint& origin, bool antialias = true) override;

private:
    void record(const char* operation, CRect rect, const char* text = "");
    std::vector<CDrawRecord>& log;
    // The points of the path being built, in the target's unzoomed coordinates.
    std::vector<CPoint> pathPoints;
};

} // namespace VSTGUI
