// One input is the text of a Scala tuning file, read whole and in pieces of every length the
// input's first byte gives: both reads agree, and every offset lies within -50..50 cents. A reader
// limited to the number of bytes the second byte gives looks at no byte past its limit: it reads
// the text as it reads the text cut one byte past the limit, refuses it as too large only when the
// text is longer, and otherwise reads what the unlimited reader reads.
#include "editor/files/scalaFile.h"
#include "fuzz/support/fuzzProcess.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tScalaOffsets whole = parseScala(text);
    fuzz::check(
        std::all_of(whole.begin(), whole.end(),
                    [](int32_t cents) { return cents >= -scalaOffsetLimit && cents <= scalaOffsetLimit; }),
        "every offset lies within -50..50");

    // A file is read in pieces; where they end must not matter.
    const std::size_t piece = size > 0 ? data[0] % 16 + 1 : 1;
    tScalaReader reader;
    bool wantsMore = true;
    for (std::size_t at = 0; at < size && wantsMore; at += piece)
        wantsMore = reader.feed(text.substr(at, piece));
    if (wantsMore) reader.finish();
    fuzz::check(reader.offsets() == whole, "reading in pieces reads the same");

    const std::size_t limit = size > 1 ? data[1] : 0;
    const auto limited = [&](std::string_view part) {
        tScalaReader small(limit);
        if (small.feed(part)) small.finish();
        return small;
    };
    const tScalaReader all = limited(text);
    const tScalaReader cut = limited(text.substr(0, limit + 1));
    fuzz::check(all.tooLarge() == cut.tooLarge() && all.offsets() == cut.offsets(),
                "no byte past the limit is looked at");
    fuzz::check(!all.tooLarge() || size > limit, "only a text longer than the limit is too large");
    fuzz::check(all.tooLarge() || all.offsets() == whole, "a text within the limit reads the same");
    fuzz::noteVerdict(whole != tScalaOffsets{});
    return 0;
}
