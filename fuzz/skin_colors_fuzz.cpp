// One input is a skin's colour file "colors.txt", read as the editor reads it, as it is and padded
// with blank lines past the reader's byte bound or up to it (fuzz::paddedToBound). The
// reader refuses exactly the files past its bounds, leaving the list as it was; a file it takes
// gives each key once, found through the index with its value, blank lines change nothing, and a
// second read into the same list leaves it as it was.
#include "framework/files/kavoFileCFG.h"
#include "fuzz/support/fuzzProcess.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using tPairs = std::vector<std::pair<std::string, std::string>>;

std::string bytesOf(const kavoStr& text) {
    return std::string(text.c(), static_cast<std::size_t>(text.clen()));
}

tPairs pairsOf(const ferolList<ferolPairString>& list) {
    tPairs pairs;
    for (auto* node = list.head; node; node = node->next)
        pairs.emplace_back(bytesOf(node->item.key), bytesOf(node->item.value));
    return pairs;
}

// The reader with its own entries in view.
class tColourFile : public kavoFileCFG {
public:
    using kavoFileCFG::kavoFileCFG;
    const ferolList<ferolPairString>& own() const { return entries; }
};

// Counted apart from the reader: a line's bytes without its line feed and carriage returns.
bool pastBounds(std::string_view text) {
    if (text.size() > kavoFileCFG::kMaxFileBytes) return true;
    std::size_t line = 0;
    for (const char ch : text) {
        if (ch == '\n')
            line = 0;
        else if (ch != '\r' && ++line > kavoFileCFG::kMaxLineBytes)
            return true;
    }
    return false;
}

// Loads the text as the file and checks the invariants; the pairs it gave, empty when refused.
tPairs readChecked(const std::string& text) {
    const std::string path = fuzz::userFolder() + "colors.txt";
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool refuse = pastBounds(text);

    tColourFile file(kavoStr(path.c_str()), kavoFile::kRead | kavoFile::kText);
    fuzz::check(file.getError() == 0, "the colour file opens");
    const bool taken = file.load();
    fuzz::check(taken == !refuse, "exactly the files past the bounds are refused");
    if (!taken) {
        fuzz::check(file.getError() == EFBIG, "a refused file reports EFBIG");
        fuzz::check(file.own().head == nullptr, "a refused file leaves the entries empty");
        return {};
    }
    const tPairs pairs = pairsOf(file.own());
    std::set<std::string> keys;
    for (auto* node = file.own().head; node; node = node->next) {
        fuzz::check(keys.insert(bytesOf(node->item.key)).second, "each key once");
        kavoStr found;
        fuzz::check(file.getValue(node->item.key, &found) && bytesOf(found) == bytesOf(node->item.value),
                    "every key is found with its value");
    }
    fuzz::check(pairs.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                "at most one pair a line");

    // A caller's list holding the pairs already: the second read changes nothing.
    tColourFile again(kavoStr(path.c_str()), kavoFile::kRead | kavoFile::kText);
    ferolList<ferolPairString> list;
    for (auto* node = file.own().head; node; node = node->next)
        list.append(node->item);
    fuzz::check(again.load(&list) && pairsOf(list) == pairs, "a second read leaves the pairs as they were");
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tPairs pairs = readChecked(text);
    fuzz::noteVerdict(!pastBounds(text));

    // Blank lines past the byte bound refuse the file; up to it they change nothing.
    if (const std::optional<std::string> padded = fuzz::paddedToBound(text, kavoFileCFG::kMaxFileBytes)) {
        const tPairs more = readChecked(*padded);
        if (padded->size() == kavoFileCFG::kMaxFileBytes && !pastBounds(text))
            fuzz::check(more == pairs, "blank lines change nothing");
    }
    return 0;
}
