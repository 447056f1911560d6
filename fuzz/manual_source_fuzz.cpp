// One input is the source text of the manual, read by its markup reader (tools/manual). A refused
// text names the source and a line it has, and gives no blocks; a text taken gives blocks in the
// order of their lines, each line within the text, pictures only of the pages offered, lists with
// items, tables with rows, and only well-formed UTF-8 (the layout's text ends at the first byte
// that is not).
#include "fuzz/support/fuzzProcess.h"
#include "platform/os/utf.h"
#include "tools/manual/manualSource.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> pages = {"melody", "drums", "setup"};

bool wellFormed(const std::string& text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        if (utf::decodeUtf8(text.data(), text.size(), pos) == utf::kReplacement &&
            text.compare(at, pos - at, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

// The lines getline finds: a last line without its line feed counts too.
int lineCount(const std::string& text) {
    const auto feeds = std::count(text.begin(), text.end(), '\n');
    return static_cast<int>(feeds) + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void checkBlocks(const std::vector<tManualBlock>& blocks, int lines) {
    int previous = 0;
    for (const tManualBlock& block : blocks) {
        fuzz::check(block.line > previous && block.line <= lines, "blocks come in the order of their lines");
        previous = block.line;
        fuzz::check(wellFormed(block.text) && wellFormed(block.picture), "texts are well-formed UTF-8");
        switch (block.kind) {
        case tManualKind::picture:
            fuzz::check(std::find(pages.begin(), pages.end(), block.picture) != pages.end(),
                        "a picture shows a page offered");
            break;
        case tManualKind::list:
            fuzz::check(!block.items.empty(), "a list has items");
            for (const std::string& item : block.items)
                fuzz::check(wellFormed(item), "texts are well-formed UTF-8");
            break;
        case tManualKind::table:
            fuzz::check(!block.rows.empty(), "a table has rows");
            for (const auto& row : block.rows)
                for (const std::string& cell : row)
                    fuzz::check(wellFormed(cell), "texts are well-formed UTF-8");
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A block that only a refusal may leave behind: the reader gives nothing then.
    std::vector<tManualBlock> blocks(1);
    std::string error;
    const bool taken = parseManual(text, "manual.txt", pages, &blocks, &error);
    const int lines = lineCount(text);
    if (taken) {
        checkBlocks(blocks, lines);
    } else {
        fuzz::check(blocks.size() == 1 && blocks[0].text.empty(), "a refused text gives no blocks");
        const std::string prefix = "manual.txt:";
        fuzz::check(error.rfind(prefix, 0) == 0, "a refusal names the source");
        const int line = std::atoi(error.c_str() + prefix.size());
        fuzz::check(line >= 1 && line <= lines, "a refusal names a line of the text");
        fuzz::check(error.find(": ", prefix.size()) != std::string::npos &&
                        error.size() > error.find(": ", prefix.size()) + 2,
                    "a refusal says why");
    }
    fuzz::noteVerdict(taken);
    return 0;
}
