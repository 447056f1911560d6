#include "tools/manual/manualPDF.h"

#include "framework/files/kavoFileAtomic.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cerrno>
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
    kTableHead{9, true}, kTableCell{9, false}, kCaption{9, false, true}, kFooter{8, false};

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

class tLayout {
public:
    explicit tLayout(cairo_t* cr) : cr(cr) {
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

    void chapter(const std::string& text) {
        if (!firstOnPage) newPage();
        outline(text);
        line(text, kChapter, kLeft);
        y += 4;
        rule(1);
        y += 10;
    }

    void section(const std::string& text) {
        // A section heading never stands alone at the foot of a page.
        if (!firstOnPage) y += 8;
        need(kSection.lineHeight() + 4 * kBody.lineHeight());
        wrapped(text, kSection, kLeft, kWidth);
        y += 3;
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
        constexpr double pad = 3;
        for (size_t r = 0; r < rows.size(); ++r) {
            const tStyle& style = r == 0 ? kTableHead : kTableCell;
            double height = 0;
            for (size_t c = 0; c < rows[r].size(); ++c)
                height = std::max(height,
                                  wrappedLines(rows[r][c], style, widths[c] - 2 * pad) * style.lineHeight());
            height += 2 * pad;
            need(height);
            if (r == 0) {
                cairo_set_source_rgb(cr, 0.88, 0.90, 0.93);
                cairo_rectangle(cr, kLeft, y, kWidth, height);
                cairo_fill(cr);
            }
            double x = kLeft;
            const double top = y;
            for (size_t c = 0; c < columns; ++c) {
                y = top + pad;
                if (c < rows[r].size()) wrapped(rows[r][c], style, x + pad, widths[c] - 2 * pad);
                x += widths[c];
            }
            y = top + height;
            cairo_set_source_rgb(cr, 0.70, 0.73, 0.78);
            cairo_set_line_width(cr, 0.5);
            cairo_move_to(cr, kLeft, y);
            cairo_line_to(cr, kRight, y);
            cairo_stroke(cr);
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

private:
    cairo_t* cr;
    double y = kTop;
    int page = 1;
    bool firstOnPage = true;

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
        if (y + height > kBottom && !firstOnPage) newPage();
        firstOnPage = false;
    }

    void rule(double width) {
        cairo_set_source_rgb(cr, 0.20, 0.28, 0.38);
        cairo_set_line_width(cr, width);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
        cairo_stroke(cr);
    }

    void outline(const std::string& text) {
        const std::string link = "page=" + std::to_string(page);
        cairo_pdf_surface_add_outline(cairo_get_target(cr), CAIRO_PDF_OUTLINE_ROOT, text.c_str(),
                                      link.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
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

} // namespace

int writeManualPDF(const std::vector<tManualBlock>& blocks, const tPictureSource& pictures,
                   const std::string& path, std::string* problem) {
    const auto fail = [&](int code, const std::string& what) {
        if (problem) *problem = what;
        return code;
    };
    kavoFileAtomic file(kavoStr(path.c_str()));
    if (file.getError()) return fail(file.getError(), path);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeToFile, &file, kPageWidth, kPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Ondrix");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, "The musician's manual");
    cairo_t* cr = cairo_create(surface);
    std::string missing;
    {
        tLayout layout(cr);
        for (const tManualBlock& block : blocks) {
            switch (block.kind) {
            case tManualKind::title:
                layout.title(block.text);
                break;
            case tManualKind::chapter:
                layout.chapter(block.text);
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
                if (cairo_surface_t* image = pictures(block.picture)) {
                    layout.picture(image, block.text);
                    cairo_surface_destroy(image);
                } else if (missing.empty()) {
                    missing = "the picture of the page \"" + block.picture + "\"";
                }
                break;
            }
            if (!missing.empty()) break;
        }
        layout.finish();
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
