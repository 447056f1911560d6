// One input is a skins root's image list "images.lst", read with the editor's bounds, as it is and
// padded with blank lines past the byte bound or up to it (fuzz::paddedToBound). Exactly a
// list past the byte bound is refused; a list taken gives at most the bound's count of names, each
// trimmed and without a line end, and blank lines change nothing.
#include "editor-framework/kavoVGSkin.h"
#include "framework/files/kavoNameList.h"
#include "fuzz/support/fuzzProcess.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> readChecked(const std::string& text) {
    const std::string path = fuzz::userFolder() + "images.lst";
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::vector<kavoStr> names;
    bool leftOut = false;
    const int error = kavoNameListLoad(kavoStr(path.c_str()), kavo::kImageListBounds, &names, &leftOut);
    const bool refuse = text.size() > kavo::kMaxImageListBytes;
    fuzz::check(error == (refuse ? EFBIG : 0), "exactly a list past the byte bound is refused");
    fuzz::check(!refuse || names.empty(), "a refused list gives no names");
    fuzz::check(names.size() <= static_cast<std::size_t>(kavo::kMaxImageNames), "at most the bound's names");
    std::vector<std::string> read;
    for (const kavoStr& name : names) {
        const std::string_view bytes(name.c(), static_cast<std::size_t>(name.clen()));
        fuzz::check(!bytes.empty(), "no empty name");
        fuzz::check(bytes.find_first_of("\r\n") == std::string_view::npos, "no line end in a name");
        fuzz::check(std::string_view(" \t").find(bytes.front()) == std::string_view::npos &&
                        std::string_view(" \t").find(bytes.back()) == std::string_view::npos,
                    "names are trimmed");
        read.emplace_back(bytes);
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = readChecked(text);
    fuzz::noteVerdict(text.size() <= kavo::kMaxImageListBytes);

    // Blank lines past the byte bound refuse the list; up to it they change nothing.
    if (const std::optional<std::string> padded = fuzz::paddedToBound(text, kavo::kMaxImageListBytes)) {
        const std::vector<std::string> more = readChecked(*padded);
        if (padded->size() == kavo::kMaxImageListBytes)
            fuzz::check(more == names, "blank lines change nothing");
    }
    return 0;
}
