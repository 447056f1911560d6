// One input is the text of a Scala tuning file. It is read whole, in pieces of every length the
// input's first byte gives, and as a file of the user folder by the loader: all three agree on
// whether it is a scale and on its offsets, and every offset lies within -50..50 cents. A refused
// file leaves the offsets the loader was handed as they were. A reader limited to the number of
// bytes the second byte gives looks at no byte past its limit: it reads the text as it reads the
// text cut one byte past the limit, refuses it as too large only when the text is longer, and
// otherwise reads what the unlimited reader reads.
#include "editor/files/scalaFile.h"
#include "fuzz/support/fuzzProcess.h"
#include "instrument/files/dataFileHeader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string scalePath;

bool sameReading(const tScalaReader& a, const tScalaReader& b) {
    return a.tooLarge() == b.tooLarge() && a.isScale() == b.isScale() && a.offsets() == b.offsets();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    scalePath = fuzz::userFolder() + "scale.scl";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<tScalaOffsets> whole = parseScala(text);
    fuzz::noteVerdict(whole.has_value());
    fuzz::check(!whole || std::all_of(whole->begin(), whole->end(),
                                      [](int32_t cents) {
                                          return cents >= -scalaOffsetLimit && cents <= scalaOffsetLimit;
                                      }),
                "every offset lies within -50..50");

    // A file is read in pieces; where they end must not matter.
    const std::size_t piece = size > 0 ? data[0] % 16 + 1 : 1;
    tScalaReader reader;
    bool wantsMore = true;
    for (std::size_t at = 0; at < size && wantsMore; at += piece)
        wantsMore = reader.feed(text.substr(at, piece));
    if (wantsMore) reader.finish();
    fuzz::check(reader.isScale() == whole.has_value() && (!whole || reader.offsets() == *whole),
                "reading in pieces reads the same");

    // The loader writes the offsets only for a scale; no load gives an offset beyond 50.
    fuzz::writeFile(scalePath, data, size);
    tScalaOffsets loaded;
    loaded.fill(scalaOffsetLimit + 1);
    const tScalaOffsets handed = loaded;
    const int result = loadScala(kavoStr(scalePath.c_str()), &loaded);
    fuzz::check(result == (whole ? fileOK : fileInvalidData), "the loader refuses what the reader refuses");
    fuzz::check(loaded == (whole ? *whole : handed), "a refused file leaves the offsets as they were");

    const std::size_t limit = size > 1 ? data[1] : 0;
    const auto limited = [&](std::string_view part) {
        tScalaReader small(limit);
        if (small.feed(part)) small.finish();
        return small;
    };
    const tScalaReader all = limited(text);
    fuzz::check(sameReading(all, limited(text.substr(0, limit + 1))), "no byte past the limit is looked at");
    fuzz::check(!all.tooLarge() || size > limit, "only a text longer than the limit is too large");
    fuzz::check(all.tooLarge() || sameReading(all, reader), "a text within the limit reads the same");
    return 0;
}
