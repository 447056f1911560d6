#include "tools/manual/manualPDF.h"

#include "framework/files/kavoFileAtomic.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cerrno>
#include <map>
#include <sstream>

namespace {

// A4 in points, and the text area inside the margins.
constexpr double kPageWidth = 595.276, kPageHeight = 841.89;
constexpr double kLeft = 62, kRight = kPageWidth - 62, kTop = 64, kBottom = kPageHeight - 62;
constexpr double kWidth = kRight - kLeft;
constexpr const char* kFace = "Liberation Sans";

struct tStyle {
    double size;
    bool bold;
    bool italic = false;
    double lineHeight() const { return size * 1.32; }
};
constexpr tStyle kTitle{30, true}, kChapter{20, true}, kSection{13, true}, kBody{10, false},
    kTableHead{9, true}, kTableCell{9, false}, kCaption{9, false, true}, kFooter{8, false},
    kContentsChapter{11, true}, kContentsSection{9, false};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<kavoFileAtomic*>(closure);
    return file->write(data, 1, length) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A line of the contents: a chapter (level 1) or a section (level 2) and the page it begins on.
struct tContentsEntry {
    std::string text;
    int level = 1;
    int page = 0;
};

class tLayout {
public:
    // bottom: where the text area ends; a measuring layout gives one that is never reached.
    explicit tLayout(cairo_t* cr, double bottom = kBottom) : cr(cr), bottom(bottom) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }

    void title(const std::string& text) {
        y = kTop + 180;
        line(text, kTitle, kLeft, true);
        y += 10;
        rule(2);
        y += 14;
        firstOnPage = false;
    }

    // The space a chapter's heading takes, with what keeps it apart from the text above.
    static constexpr double kChapterGap = 28;

    // A chapter starts on a new page unless it continues the page it is on: the caller decides
    // that from the chapter's measured height (flowing).
    void chapter(const std::string& text, bool flowing = false) {
        if (!firstOnPage) {
            if (flowing)
                y += kChapterGap;
            else
                newPage();
        }
        need(kChapter.lineHeight() + 4 * kBody.lineHeight());
        chapterOutline = outline(text, CAIRO_PDF_OUTLINE_ROOT);
        entries.push_back({text, 1, page});
        chapterHeading(text);
    }

    void section(const std::string& text) {
        // A section heading never stands alone at the foot of a page.
        if (!firstOnPage) y += 8;
        need(kSection.lineHeight() + 4 * kBody.lineHeight());
        outline(text, chapterOutline);
        entries.push_back({text, 2, page});
        wrapped(text, kSection, kLeft, kWidth);
        y += 3;
    }

    // The contents on pages of their own after the title page: every chapter and section with the
    // page it begins on (known once the manual has been laid out: pages holds them by order), the
    // whole line a link to that page. A first pass gives no pages and lays out the same lines.
    void contents(const std::vector<tContentsEntry>& pages) {
        if (!firstOnPage) newPage();
        outline("Contents", CAIRO_PDF_OUTLINE_ROOT);
        chapterHeading("Contents");
        for (size_t k = 0; k < pages.size(); ++k) {
            const tContentsEntry& entry = pages[k];
            const tStyle& style = entry.level == 1 ? kContentsChapter : kContentsSection;
            const double x = entry.level == 1 ? kLeft : kLeft + 16;
            if (entry.level == 1 && k > 0) y += 3;
            need(style.lineHeight());
            font(style);
            const std::string number = std::to_string(entry.page);
            const double numberX = kRight - advance(number);
            const std::string link = "page=" + std::to_string(entry.page);
            if (drawsToPDF()) cairo_tag_begin(cr, CAIRO_TAG_LINK, link.c_str());
            show(entry.text, x, y + style.size);
            // A dotted leader from the text to its page number.
            const double dot = advance(". ");
            for (double d = x + advance(entry.text) + dot; d + dot < numberX; d += dot)
                show(".", d, y + style.size);
            show(number, numberX, y + style.size);
            if (drawsToPDF()) cairo_tag_end(cr, CAIRO_TAG_LINK);
            y += style.lineHeight();
        }
    }

    void paragraph(const std::string& text) {
        wrapped(text, kBody, kLeft, kWidth);
        y += 6;
    }

    void list(const std::vector<std::string>& items) {
        constexpr double indent = 14;
        for (const std::string& item : items) {
            need(kBody.lineHeight());
            font(kBody);
            show("\u2022", kLeft + 3, y + kBody.size);
            wrapped(item, kBody, kLeft + indent, kWidth - indent);
            y += 2;
        }
        y += 4;
    }

    void table(const std::vector<std::vector<std::string>>& rows) {
        size_t columns = 0;
        for (const auto& row : rows)
            columns = std::max(columns, row.size());
        if (!columns) return;
        const std::vector<double> widths = columnWidths(rows, columns);
        const double headHeight = rowHeight(rows[0], kTableHead, widths);
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool head = r == 0;
            const double height = rowHeight(rows[r], head ? kTableHead : kTableCell, widths);
            // The head never stands alone at the foot of a page: it goes over with the first row.
            const double keep = head && rows.size() > 1 ? rowHeight(rows[1], kTableCell, widths) : 0;
            if (y + height + keep > bottom && !firstOnPage) {
                newPage();
                // A table that goes on over the page shows its head again above its rows.
                if (!head) tableRow(rows[0], true, widths, headHeight);
            }
            firstOnPage = false;
            tableRow(rows[r], head, widths, height);
        }
        y += 10;
    }

    void picture(cairo_surface_t* image, const std::string& caption) {
        const double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        double scale = kWidth / w;
        const double captionHeight = caption.empty() ? 0 : 2 * kCaption.lineHeight() + 4;
        // A picture taller than a page's text area shrinks; one that does not fit below goes over.
        scale = std::min(scale, (kBottom - kTop - captionHeight) / h);
        need(h * scale + captionHeight);
        const double x = kLeft + (kWidth - w * scale) / 2;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, image, 0, 0);
        // The pixels as they are: a reader's viewer smooths them when it scales.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.45, 0.48, 0.52);
        cairo_set_line_width(cr, 0.5);
        cairo_rectangle(cr, x, y, w * scale, h * scale);
        cairo_stroke(cr);
        y += h * scale + 4;
        if (!caption.empty()) wrapped(caption, kCaption, kLeft, kWidth);
        y += 8;
    }

    void finish() { footer(); }

    // The text area left below the last line on the page.
    double room() const { return firstOnPage ? bottom - kTop : bottom - y; }
    // The height laid out so far, for a measuring layout (which never turns a page).
    double used() const { return y - kTop; }
    // The chapters and sections as laid out, in order, with their pages.
    const std::vector<tContentsEntry>& contentsEntries() const { return entries; }

private:
    cairo_t* cr;
    double bottom;
    double y = kTop;
    int page = 1;
    bool firstOnPage = true;
    int chapterOutline = CAIRO_PDF_OUTLINE_ROOT;
    std::vector<tContentsEntry> entries;

    // The outline and the links exist only in the PDF; the first pass and the measurements
    // draw into a recording surface.
    bool drawsToPDF() const { return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF; }

    static constexpr double kCellPad = 3;
    double rowHeight(const std::vector<std::string>& row, const tStyle& style,
                     const std::vector<double>& widths) {
        double height = 0;
        for (size_t c = 0; c < row.size(); ++c)
            height =
                std::max(height, wrappedLines(row[c], style, widths[c] - 2 * kCellPad) * style.lineHeight());
        return height + 2 * kCellPad;
    }
    void tableRow(const std::vector<std::string>& row, bool head, const std::vector<double>& widths,
                  double height) {
        const tStyle& style = head ? kTableHead : kTableCell;
        if (head) {
            cairo_set_source_rgb(cr, 0.88, 0.90, 0.93);
            cairo_rectangle(cr, kLeft, y, kWidth, height);
            cairo_fill(cr);
        }
        double x = kLeft;
        const double top = y;
        for (size_t c = 0; c < widths.size(); ++c) {
            y = top + kCellPad;
            if (c < row.size()) cellLines(row[c], style, x + kCellPad, widths[c] - 2 * kCellPad);
            x += widths[c];
        }
        y = top + height;
        cairo_set_source_rgb(cr, 0.70, 0.73, 0.78);
        cairo_set_line_width(cr, 0.5);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
        cairo_stroke(cr);
    }
    // A cell's lines, which the row has made room for: never a page turn inside a row.
    void cellLines(const std::string& text, const tStyle& style, double x, double width) {
        for (const std::string& text : breakLines(text, style, width)) {
            font(style);
            show(text, x, y + style.size);
            y += style.lineHeight();
        }
    }

    void font(const tStyle& style) {
        cairo_select_font_face(cr, kFace, style.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, style.size);
    }
    double advance(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.x_advance;
    }
    void show(const std::string& text, double x, double baseline) {
        cairo_set_source_rgb(cr, 0.08, 0.10, 0.13);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text.c_str());
    }

    void footer() {
        font(kFooter);
        const std::string number = std::to_string(page);
        cairo_set_source_rgb(cr, 0.35, 0.38, 0.42);
        cairo_move_to(cr, (kPageWidth - advance(number)) / 2, kPageHeight - 34);
        cairo_show_text(cr, number.c_str());
    }
    void newPage() {
        footer();
        cairo_show_page(cr);
        ++page;
        y = kTop;
        firstOnPage = true;
    }
    // Goes to a new page unless height fits below.
    void need(double height) {
        if (y + height > bottom && !firstOnPage) newPage();
        firstOnPage = false;
    }

    // A chapter's title over a rule.
    void chapterHeading(const std::string& text) {
        line(text, kChapter, kLeft);
        y += 4;
        rule(1);
        y += 10;
    }

    void rule(double width) {
        cairo_set_source_rgb(cr, 0.20, 0.28, 0.38);
        cairo_set_line_width(cr, width);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
        cairo_stroke(cr);
    }

    // An entry of the viewer's outline under parent; its id.
    int outline(const std::string& text, int parent) {
        if (!drawsToPDF()) return CAIRO_PDF_OUTLINE_ROOT;
        const std::string link = "page=" + std::to_string(page);
        return cairo_pdf_surface_add_outline(cairo_get_target(cr), parent, text.c_str(), link.c_str(),
                                             parent == CAIRO_PDF_OUTLINE_ROOT ? CAIRO_PDF_OUTLINE_FLAG_OPEN
                                                                              : cairo_pdf_outline_flags_t{});
    }

    // One line of text that is not wrapped.
    void line(const std::string& text, const tStyle& style, double x, bool keepPlace = false) {
        if (!keepPlace) need(style.lineHeight());
        font(style);
        show(text, x, y + style.size);
        y += style.lineHeight();
    }

    // The lines of text wrapped to width, words never split (a word wider than the width stands
    // alone on its line).
    std::vector<std::string> breakLines(const std::string& text, const tStyle& style, double width) {
        font(style);
        std::vector<std::string> lines;
        std::string current;
        for (const std::string& word : wordsOf(text)) {
            const std::string longer = current.empty() ? word : current + " " + word;
            if (!current.empty() && advance(longer) > width) {
                lines.push_back(current);
                current = word;
            } else {
                current = longer;
            }
        }
        if (!current.empty()) lines.push_back(current);
        return lines;
    }
    int wrappedLines(const std::string& text, const tStyle& style, double width) {
        return std::max<int>(1, static_cast<int>(breakLines(text, style, width).size()));
    }
    void wrapped(const std::string& text, const tStyle& style, double x, double width) {
        for (const std::string& text : breakLines(text, style, width)) {
            need(style.lineHeight());
            font(style);
            show(text, x, y + style.size);
            y += style.lineHeight();
        }
    }

    // Each column as wide as its widest cell asks, within the text width: columns whose text fits
    // in an even share keep their width, the rest share what is left by how much they ask.
    std::vector<double> columnWidths(const std::vector<std::vector<std::string>>& rows, size_t columns) {
        std::vector<double> asked(columns, 0);
        for (size_t r = 0; r < rows.size(); ++r) {
            font(r == 0 ? kTableHead : kTableCell);
            for (size_t c = 0; c < rows[r].size(); ++c)
                asked[c] = std::max(asked[c], advance(rows[r][c]) + 8);
        }
        double total = 0;
        for (const double w : asked)
            total += w;
        if (total <= kWidth) {
            // The last column takes what is left, so every table spans the text width.
            asked.back() += kWidth - total;
            return asked;
        }
        const double share = kWidth / columns;
        double fixed = 0, wide = 0;
        for (const double w : asked)
            (w <= share ? fixed : wide) += w;
        std::vector<double> widths(columns);
        for (size_t c = 0; c < columns; ++c)
            widths[c] = asked[c] <= share ? asked[c] : asked[c] / wide * (kWidth - fixed);
        return widths;
    }
};

// The pictures by page name, each drawn once and shared by the passes; destroyed with the cache.
class tPictureCache {
public:
    explicit tPictureCache(const tPictureSource& source) : source(source) {}
    ~tPictureCache() {
        for (auto& [name, image] : images)
            if (image) cairo_surface_destroy(image);
    }
    tPictureCache(const tPictureCache&) = delete;
    tPictureCache& operator=(const tPictureCache&) = delete;
    // Null when the source gave none.
    cairo_surface_t* get(const std::string& page) {
        const auto found = images.find(page);
        if (found != images.end()) return found->second;
        return images[page] = source(page);
    }

private:
    const tPictureSource& source;
    std::map<std::string, cairo_surface_t*> images;
};

// A context on a recording surface: a layout there draws nothing anyone sees.
struct tScratchContext {
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    tScratchContext() = default;
    ~tScratchContext() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    tScratchContext(const tScratchContext&) = delete;
    tScratchContext& operator=(const tScratchContext&) = delete;
};

// One block into the layout; false, with the page in missing, for a picture that could not be drawn.
bool layBlock(tLayout& layout, const tManualBlock& block, tPictureCache& pictures, std::string& missing,
              bool flowing = false) {
    switch (block.kind) {
    case tManualKind::title:
        layout.title(block.text);
        break;
    case tManualKind::chapter:
        layout.chapter(block.text, flowing);
        break;
    case tManualKind::section:
        layout.section(block.text);
        break;
    case tManualKind::paragraph:
        layout.paragraph(block.text);
        break;
    case tManualKind::list:
        layout.list(block.items);
        break;
    case tManualKind::table:
        layout.table(block.rows);
        break;
    case tManualKind::picture:
        if (cairo_surface_t* image = pictures.get(block.picture)) {
            layout.picture(image, block.text);
        } else {
            missing = "the picture of the page \"" + block.picture + "\"";
            return false;
        }
        break;
    }
    return true;
}

// The height of blocks [from, to) laid out on one endless page, a chapter heading included.
double measure(const std::vector<tManualBlock>& blocks, size_t from, size_t to, tPictureCache& pictures,
               std::string& missing) {
    tScratchContext scratch;
    tLayout layout(scratch.cr, 1e9);
    for (size_t k = from; k < to; ++k)
        if (!layBlock(layout, blocks[k], pictures, missing)) return 0;
    return layout.used();
}

// Lays the whole manual out with the contents after the title page, listing pages (empty: the
// chapters and sections with page 0, for a first pass that finds their pages). A chapter goes on
// on the page before it, rather than leave most of that page empty, when all of it fits there, or
// when more than half the page is free and its heading and first block fit. False, with the page
// in missing, for a picture that could not be drawn.
bool layOut(tLayout& layout, const std::vector<tManualBlock>& blocks,
            const std::vector<tContentsEntry>& pages, tPictureCache& pictures, std::string& missing) {
    bool contentsDone = false;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const tManualBlock& block = blocks[k];
        bool flowing = false;
        if (block.kind == tManualKind::chapter) {
            if (!contentsDone) {
                std::vector<tContentsEntry> listed = pages;
                if (listed.empty())
                    for (const tManualBlock& b : blocks)
                        if (b.kind == tManualKind::chapter || b.kind == tManualKind::section)
                            listed.push_back({b.text, b.kind == tManualKind::chapter ? 1 : 2, 0});
                layout.contents(listed);
                contentsDone = true;
            } else {
                size_t end = k + 1;
                while (end < blocks.size() && blocks[end].kind != tManualKind::chapter)
                    ++end;
                const double room = layout.room() - tLayout::kChapterGap;
                const double whole = measure(blocks, k, end, pictures, missing);
                const double opening = measure(blocks, k, std::min(end, k + 2), pictures, missing);
                if (!missing.empty()) return false;
                flowing = whole <= room || (room > (kBottom - kTop) / 2 && opening <= room);
            }
        }
        if (!layBlock(layout, block, pictures, missing, flowing)) return false;
    }
    layout.finish();
    return true;
}

} // namespace

int writeManualPDF(const std::vector<tManualBlock>& blocks, const tPictureSource& pictures,
                   const std::string& path, std::string* problem) {
    const auto fail = [&](int code, const std::string& what) {
        if (problem) *problem = what;
        return code;
    };
    tPictureCache cache(pictures);
    std::string missing;
    // The contents list the page of every chapter and section, which only a layout finds; they
    // take the same lines whatever their numbers, so the second layout keeps the pages of the first.
    std::vector<tContentsEntry> pages;
    {
        tScratchContext scratch;
        tLayout first(scratch.cr);
        if (!layOut(first, blocks, {}, cache, missing)) return fail(EINVAL, missing);
        pages = first.contentsEntries();
    }

    kavoFileAtomic file(kavoStr(path.c_str()));
    if (file.getError()) return fail(file.getError(), path);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeToFile, &file, kPageWidth, kPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Ondrix");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, "The musician's manual");
    cairo_t* cr = cairo_create(surface);
    {
        tLayout layout(cr);
        layOut(layout, blocks, pages, cache, missing);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (!missing.empty()) return fail(EINVAL, missing);
    if (status != CAIRO_STATUS_SUCCESS) return fail(file.getError() ? file.getError() : EIO, path);
    if (const int code = file.commit()) return fail(code, path);
    return 0;
}
