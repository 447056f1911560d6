/*
 * Wraps a cairo context over a platform bitmap so that the kit's unzoomed coordinates, colours,
 * fonts and clip become cairo calls scaled by the zoom. A State record holds colours, font, line
 * width, alpha, origin offset and clip. saveGlobalState pushes it together with cairo_save, and
 * restoreGlobalState pops both, keeping font reference counts balanced across the stack. Shapes
 * are built as cairo paths and finished by finishShape. Text is re-encoded to valid UTF-8 and
 * measured unhinted, and fitString picks a face, a size or a shortened text that fits a width. The
 * recording subclass logs each call in target coordinates, then passes it to the base.
 */
#include "platform/gui/CDrawContext.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFontDesc.h"
#include "platform/os/utf.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace VSTGUI {
namespace {

// cairo refuses malformed UTF-8 by stopping every later drawing of the context; text from files
// and users is therefore re-encoded, with U+FFFD for what is malformed.
std::string cleanUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    const std::size_t length = std::strlen(text);
    out.reserve(length);
    // The loop has no increment: pos moves only through decodeUtf8. encodeUtf8 fills bytes and
    // returns its length, so each decoded code point is appended whole.
    for (std::size_t pos = 0; pos < length;) {
        char bytes[4];
        out.append(bytes, utf::encodeUtf8(utf::decodeUtf8(text, length, pos), bytes));
    }
    return out;
}

// Without a font the kit writes in its default face and size.
constexpr double kFallbackSize = 12.0;
struct FallbackFaces {
    std::string family;
    std::string narrow;
};
const FallbackFaces& fallbackFaces() {
    // This is built once, on first use, so the font is matched a single time and later calls reuse
    // the copied family names.
    static const FallbackFaces faces = [] {
        const CFontDesc font("Helvetica", kFallbackSize);
        return FallbackFaces{font.getMatchedFamily(), font.getNarrowFamily()};
    }();
    return faces;
}

double usableSize(double size) {
    // NaN, infinite, zero and negative sizes all fall back to 12.
    return std::isfinite(size) && size > 0.0 ? size : kFallbackSize;
}

// A fitted size is tried in steps of a quarter unit, at most this many times from the size the
// width suggests, before the smallest size is taken.
constexpr double kFitStep = 0.25;
constexpr int kFitTries = 8;
// Widths are sums of fractional advances: a text this much wider than its box still fits.
constexpr double kFitSlack = 1e-6;
constexpr const char* kEllipsis = "\u2026";

bool isContinuationByte(char c) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, and every other byte starts a
    // character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

CRect lineRect(const CPoint& from, const CPoint& to) {
    // The ends are not sorted, so a line drawn right to left gives a rect whose right is less than
    // its left.
    return {from.x, from.y, to.x, to.y};
}

} // namespace

CDrawContext::CDrawContext(IPlatformBitmap* target, double scale)
    : target(target), scale(std::isfinite(scale) && scale > 0.0 ? scale : 1.0),
      cr(cairo_create(target->getSurface())) {
    const CPoint pixels = target->getSize();
    // The clip is kept in unzoomed units. For example, a 200×100 pixel target at scale 2 starts
    // with the clip 0,0,100,50.
    state.clip = CRect(0, 0, pixels.x / this->scale, pixels.y / this->scale);
    // The scale is applied once here, so every later coordinate is in units.
    cairo_scale(cr, this->scale, this->scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

CDrawContext::~CDrawContext() {
    // This releases the reference held by the current state and by each saved state, matching the
    // remember calls of setFont and saveGlobalState.
    if (state.font) state.font->forget();
    for (State& s : saved)
        if (s.font) s.font->forget();
    cairo_destroy(cr);
    // Flushing makes pending drawing reach the surface's pixels before they are read.
    cairo_surface_flush(target->getSurface());
}

void CDrawContext::applyClip() {
    // The matrix is rebuilt from scratch. The clip is set under the scale alone, in target
    // coordinates, and the origin offset is then added back so that later drawing stays in the
    // current coordinates.
    cairo_identity_matrix(cr);
    cairo_scale(cr, scale, scale);
    cairo_reset_clip(cr);
    const CRect& c = state.clip;
    cairo_rectangle(cr, c.left, c.top, c.getWidth(), c.getHeight());
    cairo_clip(cr);
    cairo_translate(cr, state.offset.x, state.offset.y);
}

void CDrawContext::setClipRect(const CRect& clip) {
    const CPoint pixels = target->getSize();
    CRect inTarget = clip;
    // The clip arrives in the current coordinates. Adding the offset moves it into target
    // coordinates, so 0,0,10,10 with offset 5,5 becomes 5,5,15,15, which is then bounded to the
    // target.
    inTarget.offset(state.offset);
    state.clip = inTarget.bound(CRect(0, 0, pixels.x / scale, pixels.y / scale));
    applyClip();
}

CRect& CDrawContext::getClipRect(CRect& out) const {
    out = state.clip;
    // The stored clip is turned back into the caller's current coordinates.
    return out.offset(-state.offset.x, -state.offset.y);
}

void CDrawContext::resetClipRect() {
    const CPoint pixels = target->getSize();
    state.clip = CRect(0, 0, pixels.x / scale, pixels.y / scale);
    applyClip();
}

void CDrawContext::translate(const CPoint& by) {
    // The offset and cairo's matrix move together, and applyClip relies on state.offset to restore
    // the translation after it resets the matrix.
    state.offset = state.offset + by;
    cairo_translate(cr, by.x, by.y);
}

void CDrawContext::saveGlobalState() {
    // The saved copy holds its own reference to the font, which restoreGlobalState or the
    // destructor later releases.
    if (state.font) state.font->remember();
    saved.push_back(state);
    cairo_save(cr);
}

void CDrawContext::restoreGlobalState() {
    // An unbalanced restore is ignored and leaves both stacks untouched.
    if (saved.empty()) return;
    // The current font's reference is dropped, while the restored state's font keeps the reference
    // taken when it was saved.
    if (state.font) state.font->forget();
    state = saved.back();
    saved.pop_back();
    // cairo_restore brings back the matrix and clip that belong to the restored offset and clip.
    cairo_restore(cr);
}

void CDrawContext::setFont(CFontDesc* font) {
    if (!font || font == state.font) return;
    // The new font is remembered before the old one is forgotten.
    font->remember();
    if (state.font) state.font->forget();
    state.font = font;
}

void CDrawContext::setGlobalAlpha(float alpha) {
    // Example: 1.5 becomes 1, -0.2 becomes 0, and NaN becomes 1.
    state.globalAlpha = std::isfinite(alpha) ? std::fmin(1.0f, std::fmax(0.0f, alpha)) : 1.0f;
}

void CDrawContext::setSourceColor(const CColor& color) {
    // Global alpha multiplies the colour's own alpha. Alpha 128 under a global alpha of 0.5 paints
    // at about 0.25.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0 * state.globalAlpha);
    // Antialiasing is set together with each colour, so it follows the draw mode in force at the
    // moment of drawing.
    cairo_set_antialias(cr, state.drawMode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::finishShape(CDrawStyle style) {
    // The fill comes first so that a stroke, when both are drawn, lies over the fill's edge;
    // fill_preserve keeps the path for that stroke.
    if (style != kDrawStroked) {
        setSourceColor(state.fillColor);
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        setSourceColor(state.frameColor);
        cairo_set_line_width(cr, state.lineWidth);
        cairo_stroke(cr);
    }
    // The path is cleared so that the next shape starts empty.
    cairo_new_path(cr);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    cairo_new_path(cr);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    finishShape(kDrawStroked);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    finishShape(style);
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    // A zero width or height would make the scale below singular, so such an ellipse draws
    // nothing.
    if (rect.getWidth() <= 0.0 || rect.getHeight() <= 0.0) return;
    cairo_new_path(cr);
    // The arc is built in unit-circle space, but the matrix is restored before the stroke, so the
    // line width stays even rather than stretched.
    cairo_save(cr);
    cairo_translate(cr, rect.left + rect.getWidth() / 2, rect.top + rect.getHeight() / 2);
    cairo_scale(cr, rect.getWidth() / 2, rect.getHeight() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    finishShape(style);
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    if (points.empty()) return;
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    // A stroked polygon stays open, while a filled one is closed so that its outline also returns
    // to the first point.
    if (style != kDrawStroked) cairo_close_path(cr);
    finishShape(style);
}

void CDrawContext::beginPath() {
    cairo_new_path(cr);
}

void CDrawContext::pathMoveTo(const CPoint& to) {
    cairo_move_to(cr, to.x, to.y);
}

void CDrawContext::pathLineTo(const CPoint& to) {
    cairo_line_to(cr, to.x, to.y);
}

void CDrawContext::pathCurveTo(const CPoint& c1, const CPoint& c2, const CPoint& to) {
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
}

void CDrawContext::closePath() {
    cairo_close_path(cr);
}

void CDrawContext::drawPath(CDrawStyle style) {
    finishShape(style);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset, float alpha) {
    if (!bitmap || !bitmap->getPlatformBitmap() || dest.isEmpty()) return;
    IPlatformBitmap* pixels = bitmap->getPlatformBitmap();
    const double factor = pixels->getScaleFactor();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.getWidth(), dest.getHeight());
    cairo_clip(cr);
    // The bitmap's point `offset` lands on dest's top left. The scale then maps bitmap pixels to
    // units, so with factor 2, 200 pixels become 100 units.
    cairo_translate(cr, dest.left - offset.x, dest.top - offset.y);
    cairo_scale(cr, 1.0 / factor, 1.0 / factor);
    cairo_set_source_surface(cr, pixels->getSurface(), 0, 0);
    // Pixel for pixel when the zoom matches the bitmap's factor: no blur from filtering.
    if (std::fabs(scale - factor) < 1e-9)
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Alpha is clamped as setGlobalAlpha does, and the two values multiply.
    const float a = std::isfinite(alpha) ? std::fmin(1.0f, std::fmax(0.0f, alpha)) : 1.0f;
    cairo_paint_with_alpha(cr, a * state.globalAlpha);
    cairo_restore(cr);
}

void CDrawContext::selectFont(bool antialias) {
    // During drawFittedString, the fit's family and size replace the font's, while selectFace
    // still takes slant and weight from the font.
    if (fitted) {
        selectFace(fitted->family, fitted->size, antialias);
        return;
    }
    const CFontDesc* font = state.font;
    selectFace(font ? font->getMatchedFamily() : fallbackFaces().family,
               font ? font->getSize() : kFallbackSize, antialias);
}

void CDrawContext::selectFace(const std::string& family, double size, bool antialias) {
    const int32_t style = state.font ? state.font->getStyle() : 0;
    cairo_select_font_face(cr, family.c_str(),
                           style & kItalicFace ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           style & kBoldFace ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, usableSize(size));
    // Unhinted metrics: a string measures the same at every zoom and scales with the size.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double CDrawContext::measure(const std::string& text, const std::string& family, double size) {
    // Empty text measures 0 without selecting a face.
    if (text.empty()) return 0.0;
    selectFace(family, size, true);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance is used rather than the ink box, so trailing spaces count and widths add up.
    return extents.x_advance;
}

void CDrawContext::showText(const std::string& text, const CPoint& origin) {
    setSourceColor(state.fontColor);
    cairo_new_path(cr);
    cairo_move_to(cr, origin.x, origin.y);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align, bool antialias) {
    const std::string clean = cleanUtf8(text);
    // Text that is empty after cleaning, or an empty rectangle, draws nothing.
    if (clean.empty() || rect.isEmpty()) return;
    // save/restore keeps the clip to the rectangle from outlasting this call.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    selectFont(antialias);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, clean.c_str(), &extents);
    double x = rect.left;
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - extents.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - extents.x_advance;
    // The baseline is placed so that the ascent-descent box sits centred. A height of 20, ascent
    // 10 and descent 2 give top + 14.
    showText(clean, CPoint(x, rect.top + (rect.getHeight() + font.ascent - font.descent) / 2));
    cairo_restore(cr);
}

void CDrawContext::drawString(const char* text, const CPoint& origin, bool antialias) {
    const std::string clean = cleanUtf8(text);
    if (clean.empty()) return;
    // Unlike the rectangle form, this form adds no clip of its own.
    selectFont(antialias);
    showText(clean, origin);
}

CTextFit CDrawContext::fitString(const char* text, double width) {
    CTextFit fit;
    fit.text = cleanUtf8(text);
    const CFontDesc* font = state.font;
    fit.family = font ? font->getMatchedFamily() : fallbackFaces().family;
    const double size = usableSize(font ? font->getSize() : kFallbackSize);
    fit.size = size;
    fit.width = measure(fit.text, fit.family, size);
    // A negative width counts as 0, and so does a non-finite one; the slack is then added.
    const double room = std::isfinite(width) ? std::max(0.0, width) + kFitSlack : kFitSlack;
    // Text that fits, or is empty, keeps the font's own face and size.
    if (fit.text.empty() || fit.width <= room) return fit;

    // The narrow face is tried first at the full size.
    if (const std::string& narrow = font ? font->getNarrowFamily() : fallbackFaces().narrow;
        !narrow.empty()) {
        fit.family = narrow;
        fit.narrow = true;
        fit.width = measure(fit.text, fit.family, size);
        if (fit.width <= room) return fit;
    }

    // Unhinted widths grow in proportion to the size: the size the width suggests fits, or one a
    // step or two below it does.
    const double smallest = std::min(size, kMinFittedFontSize);
    // Example: size 12, room 80 and width 100 give 12 × 0.8 = 9.6, which floors to 38 steps, or
    // 9.5. Then 9.5, 9.25 and so on are tried, at most eight sizes, stopping below smallest.
    double tried = std::floor(size * room / fit.width / kFitStep) * kFitStep;
    for (int i = 0; i < kFitTries && tried >= smallest; ++i, tried -= kFitStep) {
        const double taken = measure(fit.text, fit.family, tried);
        if (taken <= room) {
            fit.size = tried;
            fit.width = taken;
            return fit;
        }
    }

    // Nothing whole fits: the longest run of whole characters that fits with the ellipsis, found by
    // halving over the characters' starts (a longer run is never narrower).
    fit.size = smallest;
    fit.shortened = true;
    std::vector<std::size_t> starts;
    // These are the byte offsets where characters begin, so cuts never split a UTF-8 sequence.
    for (std::size_t i = 0; i < fit.text.size(); ++i)
        if (!isContinuationByte(fit.text[i])) starts.push_back(i);
    // shortenedTo(n) keeps the first n characters, drops trailing spaces so the ellipsis follows a
    // character, and appends the ellipsis; an n equal to the count keeps the whole text.
    const auto shortenedTo = [&](std::size_t characters) {
        std::string head =
            fit.text.substr(0, characters < starts.size() ? starts[characters] : fit.text.size());
        while (!head.empty() && head.back() == ' ')
            head.pop_back();
        return head + kEllipsis;
    };
    std::size_t low = 0;                  // fits (the ellipsis alone is kept even when it does not)
    // The cleaned text here is non-empty and begins with a character's first byte, so starts has
    // at least one entry.
    std::size_t high = starts.size() - 1; // the text less one character at most
    while (low < high) {
        // Rounding up keeps the range shrinking when low is high − 1: middle becomes high, and
        // then either low rises to it or high falls to low.
        const std::size_t middle = (low + high + 1) / 2;
        if (measure(shortenedTo(middle), fit.family, smallest) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    fit.text = shortenedTo(low);
    fit.width = measure(fit.text, fit.family, smallest);
    return fit;
}

void CDrawContext::drawFittedString(const char* text, const CRect& rect, CHoriTxtAlign align,
                                    bool antialias) {
    const CTextFit fit = fitString(text, rect.getWidth());
    if (fit.text.empty()) return;
    // fitted points at a local only for the drawString call, which reads it through selectFont; it
    // is cleared before fit goes out of scope.
    fitted = &fit;
    // drawString is virtual, so a recording context logs the fitted text rather than the given
    // one.
    drawString(fit.text.c_str(), rect, align, antialias);
    fitted = nullptr;
}

double CDrawContext::getStringWidth(const char* text) {
    const std::string clean = cleanUtf8(text);
    if (clean.empty()) return 0.0;
    selectFont();
    cairo_text_extents_t extents;
    cairo_text_extents(cr, clean.c_str(), &extents);
    return extents.x_advance;
}

CRecordingDrawContext::CRecordingDrawContext(IPlatformBitmap* target, double scale,
                                             std::vector<CDrawRecord>& log)
    : CDrawContext(target, scale), log(log) {}

void CRecordingDrawContext::record(const char* operation, CRect rect, const char* text) {
    CRect clip;
    // getClipRect answers in the current coordinates, and adding the offset returns both
    // rectangles to target coordinates.
    getClipRect(clip);
    rect.offset(getOffset());
    clip.offset(getOffset());
    log.push_back({operation, rect, clip, text ? text : "", {}});
}

void CRecordingDrawContext::setClipRect(const CRect& clip) {
    CDrawContext::setClipRect(clip);
    // The logged rect is the clip as requested, not the one bounded to the target.
    record("clip", clip);
}

void CRecordingDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    record("line", lineRect(from, to));
    CDrawContext::drawLine(from, to);
}

void CRecordingDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    record("rect", rect);
    CDrawContext::drawRect(rect, style);
}

void CRecordingDrawContext::drawEllipse(const CRect& rect, CDrawStyle style) {
    record("ellipse", rect);
    CDrawContext::drawEllipse(rect, style);
}

void CRecordingDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style) {
    CRect box;
    // The box starts at the first point so that it is not stretched to include the origin; with no
    // points, the rect stays default.
    if (!points.empty()) box = CRect(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CPoint& p : points) {
        box.left = std::fmin(box.left, p.x);
        box.top = std::fmin(box.top, p.y);
        box.right = std::fmax(box.right, p.x);
        box.bottom = std::fmax(box.bottom, p.y);
    }
    record("polygon", box);
    CDrawContext::drawPolygon(points, style);
}

void CRecordingDrawContext::beginPath() {
    pathPoints.clear();
    CDrawContext::beginPath();
}

void CRecordingDrawContext::pathMoveTo(const CPoint& to) {
    // Points are stored in target coordinates, as each entry's rect is.
    pathPoints.push_back(to + getOffset());
    CDrawContext::pathMoveTo(to);
}

void CRecordingDrawContext::pathLineTo(const CPoint& to) {
    pathPoints.push_back(to + getOffset());
    CDrawContext::pathLineTo(to);
}

void CRecordingDrawContext::pathCurveTo(const CPoint& control1, const CPoint& control2, const CPoint& to) {
    // Only a curve's end point is listed; its control points are not.
    pathPoints.push_back(to + getOffset());
    CDrawContext::pathCurveTo(control1, control2, to);
}

void CRecordingDrawContext::drawPath(CDrawStyle style) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // cairo reports the extents in the current coordinates, and record then adds the offset.
    cairo_path_extents(cairo(), &x1, &y1, &x2, &y2);
    record("path", CRect(x1, y1, x2, y2));
    // The collected points move into the entry just logged, and the clear leaves pathPoints empty
    // for the next path.
    log.back().points.swap(pathPoints);
    pathPoints.clear();
    CDrawContext::drawPath(style);
}

void CRecordingDrawContext::drawBitmap(CBitmap* bitmap, const CRect& dest, const CPoint& offset,
                                       float alpha) {
    // Each call is logged before drawing, so calls that draw nothing, such as a null bitmap or
    // empty text, still appear.
    record("bitmap", dest);
    CDrawContext::drawBitmap(bitmap, dest, offset, alpha);
}

void CRecordingDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align,
                                       bool antialias) {
    record("string", rect, text);
    CDrawContext::drawString(text, rect, align, antialias);
}

void CRecordingDrawContext::drawString(const char* text, const CPoint& origin, bool antialias) {
    // A point string is logged as a zero-size rect at its origin.
    record("string", CRect(origin.x, origin.y, origin.x, origin.y), text);
    CDrawContext::drawString(text, origin, antialias);
}

} // namespace VSTGUI
