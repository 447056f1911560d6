#include "tools/manual/manualSource.h"

#include <algorithm>
#include <sstream>

#include "platform/os/utf.h"

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The cells of "| a | b |": the text between the bars, trimmed; the closing bar is optional.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::string body = trimmed(line).substr(1);
    if (!body.empty() && body.back() == '|') body.pop_back();
    std::stringstream parts(body);
    for (std::string cell; std::getline(parts, cell, '|');)
        cells.push_back(trimmed(cell));
    return cells;
}

// The first byte of the line that is no part of well-formed UTF-8, as an offset; npos for none. The
// decoder answers an ill-formed sequence with the replacement character, which the text may also
// hold in its own right.
size_t firstInvalidUtf8(const std::string& line) {
    for (size_t pos = 0; pos < line.size();) {
        const size_t at = pos;
        if (utf::decodeUtf8(line.data(), line.size(), pos) == utf::kReplacement &&
            line.compare(at, pos - at, "\xEF\xBF\xBD") != 0)
            return at;
    }
    return std::string::npos;
}

void appendText(std::string& to, const std::string& more) {
    if (!to.empty() && !more.empty()) to += ' ';
    to += more;
}

} // namespace

bool parseManual(const std::string& text, const std::string& source, const std::vector<std::string>& pictures,
                 std::vector<tManualBlock>* blocks, std::string* error) {
    std::vector<tManualBlock> out;
    // The block that later lines may continue (a paragraph, a list or a table) by its index; -1
    // for none. An index, for the list grows under it.
    int open = -1;
    const auto openIs = [&](tManualKind kind) { return open >= 0 && out[open].kind == kind; };
    const auto refuse = [&](int line, const std::string& what) {
        if (error) *error = source + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    const auto start = [&](tManualKind kind, int line) -> tManualBlock& {
        out.push_back({});
        out.back().kind = kind;
        out.back().line = line;
        open = kind == tManualKind::paragraph || kind == tManualKind::list || kind == tManualKind::table
                   ? static_cast<int>(out.size()) - 1
                   : -1;
        return out.back();
    };

    std::stringstream lines(text);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // A byte of another encoding would make the PDF's text end there, silently.
        if (const size_t bad = firstInvalidUtf8(raw); bad != std::string::npos)
            return refuse(number, "invalid UTF-8 at byte " + std::to_string(bad + 1) + " of the line");
        const std::string line = trimmed(raw);
        if (line.empty()) {
            open = -1;
            continue;
        }
        if (startsWith(line, "%%")) continue;
        // A list item's continuation: indented by two blanks under an open list.
        if (openIs(tManualKind::list) && startsWith(raw, "  ")) {
            appendText(out[open].items.back(), line);
            continue;
        }
        switch (line[0]) {
        case '=':
            if (!startsWith(line, "= "))
                return refuse(number, "unknown markup element \"" + line.substr(0, 8) + "\"");
            start(tManualKind::title, number).text = trimmed(line.substr(2));
            continue;
        case '#': {
            const size_t level = line.find_first_not_of('#');
            if (level > 2 || level == std::string::npos || line[level] != ' ')
                return refuse(number, "unknown markup element \"" +
                                          line.substr(0, std::min<size_t>(level + 1, 8)) + "\"");
            start(level == 1 ? tManualKind::chapter : tManualKind::section, number).text =
                trimmed(line.substr(level));
            continue;
        }
        case '-':
            if (!startsWith(line, "- "))
                return refuse(number, "unknown markup element \"" + line.substr(0, 8) + "\"");
            if (!openIs(tManualKind::list)) start(tManualKind::list, number);
            out[open].items.push_back(trimmed(line.substr(2)));
            continue;
        case '|':
            if (!openIs(tManualKind::table)) start(tManualKind::table, number);
            out[open].rows.push_back(cellsOf(line));
            continue;
        case '@': {
            const size_t end = line.find(' ');
            const std::string element = line.substr(0, end);
            if (element != "@picture") return refuse(number, "unknown markup element \"" + element + "\"");
            const std::string rest = end == std::string::npos ? std::string() : trimmed(line.substr(end));
            const size_t nameEnd = rest.find(' ');
            const std::string name = rest.substr(0, nameEnd);
            if (std::find(pictures.begin(), pictures.end(), name) == pictures.end())
                return refuse(number, "no page \"" + name + "\" to picture");
            tManualBlock& picture = start(tManualKind::picture, number);
            picture.picture = name;
            picture.text = nameEnd == std::string::npos ? std::string() : trimmed(rest.substr(nameEnd));
            continue;
        }
        default:
            if (!openIs(tManualKind::paragraph)) start(tManualKind::paragraph, number);
            appendText(out[open].text, line);
            continue;
        }
    }
    *blocks = std::move(out);
    return true;
}
