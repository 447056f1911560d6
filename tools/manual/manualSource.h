#pragma once

// The manual's source text and its small markup. One element per line, by its first characters:
//
//     = Title                 the document's title, on the first page
//     # Chapter               a chapter heading; it starts a new page unless the page before
//                             has room for it (see manualPDF.h)
//     ## Section              a section heading
//     - item                  a list item; lines indented by two blanks continue it
//     | cell | cell |         a table row; the first row of a table is its head
//     @picture NAME Caption   a picture of the editor's page NAME, with the caption under it
//     %% note                 a note for the writers, not printed
//     any other text          a paragraph; its lines are joined, a blank line ends it
//
// A blank line ends a paragraph, a list or a table. A line that begins like an element but is none
// of these ("### ...", "@table", "-x", "#x", "=x") is refused with its line number, so nothing the
// writer meant as markup is printed as text or dropped.

#include <string>
#include <vector>

enum class tManualKind { title, chapter, section, paragraph, list, table, picture };

struct tManualBlock {
    tManualKind kind = tManualKind::paragraph;
    // The source line the block begins on.
    int line = 0;
    // Title, heading or paragraph text; a picture's caption.
    std::string text;
    // A picture's page name.
    std::string picture;
    // A list's items.
    std::vector<std::string> items;
    // A table's rows of cells, the head first.
    std::vector<std::vector<std::string>> rows;
};

// Reads the source into blocks. pictures names the pages a picture may show. False, with
// "<source>:<line>: <what>" in error, for a line that is no well-formed UTF-8, an element of no
// known kind or a picture of no known page; nothing is returned then.
bool parseManual(const std::string& text, const std::string& source, const std::vector<std::string>& pictures,
                 std::vector<tManualBlock>* blocks, std::string* error);
