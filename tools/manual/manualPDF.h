#pragma once

// Lays the manual's blocks out on A4 pages and writes them as a PDF through cairo's PDF surface,
// in the skin's face (Liberation Sans): the title page; the contents, which list every chapter and
// section with its page and link to it; chapters with an outline entry each and their sections
// under it; paragraphs, lists and tables wrapped to the text width, the pages' pictures scaled to
// it, and the page number at the foot of every page. A chapter starts on a new page unless the page
// before would be left mostly empty while the chapter (or its opening) fits there; a table that
// goes on over a page repeats its head. The file goes through a temporary file that replaces the
// old one only when it is whole.

#include "tools/manual/manualSource.h"

#include <functional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

// The picture of a page by its name; the writer destroys it. Null fails the writing.
using tPictureSource = std::function<cairo_surface_t*(const std::string& page)>;

// 0 on success; otherwise an errno value, with what failed in problem.
int writeManualPDF(const std::vector<tManualBlock>& blocks, const tPictureSource& pictures,
                   const std::string& path, std::string* problem);
