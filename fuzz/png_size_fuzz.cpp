// One input is an image file of a skin, sized from its header as the editor sizes it before
// anything is decoded (pngPixels): as it is, and made sparse to the largest size its pixels allow
// and one byte beyond. The answer is the header's width times height exactly when the file begins
// with a PNG signature and header whose sides and pixels lie within the bounds and the file is no
// larger than its pixels allow, else 0; the file's size is reported either way.
#include "editor-framework/kavoVGSkin.h"
#include "fuzz/support/fuzzProcess.h"

#include <cstring>
#include <unistd.h>

namespace {

uint32_t big32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Worked out apart from the reader, from the header alone: the pixels it declares within the
// bounds, else 0.
int64_t headerPixels(const uint8_t* data, size_t size) {
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(data, signature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
    const int64_t width = big32(data + 16), height = big32(data + 20);
    if (width < 1 || height < 1 || width > kavo::kMaxImageSide || height > kavo::kMaxImageSide) return 0;
    return width * height <= kavo::kMaxImagePixels ? width * height : 0;
}

void checkSize(const std::string& path, int64_t fileSize, int64_t declared) {
    int64_t reported = -1;
    const int64_t pixels = kavo::pngPixels(kavoStr(path.c_str()), &reported);
    fuzz::check(reported == fileSize, "the file's size is reported");
    const int64_t expected = declared > 0 && fileSize <= kavo::maxImageFileBytes(declared) ? declared : 0;
    fuzz::check(pixels == expected, "exactly a header within the bounds on a file its pixels allow is taken");
    fuzz::check(kavo::pngSizeAllowed(kavoStr(path.c_str())) == (pixels > 0), "allowed exactly when sized");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::userFolder() + "image.png";
    fuzz::writeFile(path, data, size);
    const int64_t declared = headerPixels(data, size);
    checkSize(path, static_cast<int64_t>(size), declared);

    // A file of its header and a hole: what the file system reports is what counts, not what is read.
    if (declared > 0) {
        for (const int64_t sparse :
             {kavo::maxImageFileBytes(declared), kavo::maxImageFileBytes(declared) + 1}) {
            if (sparse < static_cast<int64_t>(size)) continue;
            fuzz::check(truncate(path.c_str(), static_cast<off_t>(sparse)) == 0,
                        "the harness sizes its file");
            checkSize(path, sparse, declared);
        }
    }
    fuzz::noteVerdict(declared > 0 && static_cast<int64_t>(size) <= kavo::maxImageFileBytes(declared));
    return 0;
}
