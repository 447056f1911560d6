/*
 * Writes the editor tests' banks into a temporary folder. The default sound set and the extra
 * wavetable and patch categories go to the application folder through writeSoundSetFiles. One user
 * bank of renamed singles then goes to the user folder. numberedSingles builds the patches by
 * cycling through the default set's melody singles, and moreWaves builds the extra wavetables. A
 * failure in the application files returns before the user folder is touched.
 */
#include "tests/support/editorBanks.h"

#include "instrument/files/dataFileHeader.h"
#include "instrument/files/userBanks.h"
#include "tools/soundset/soundSet.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// "<prefix> 01", "<prefix> 02", ...: the default set's melody singles in turn, renamed.
std::vector<tPatchData> numberedSingles(const char* prefix, int count) {
    // Patch p copies single p modulo the number of singles, so the singles repeat in order when
    // count exceeds them.
    const std::vector<tPatchData> singles = melodyPatches();
    std::vector<tPatchData> patches;
    for (int p = 0; p < count; ++p) {
        tPatchData patch = singles[static_cast<size_t>(p) % singles.size()];
        char name[24];
        // The name fits 23 characters; snprintf truncates anything longer. The same name is given
        // to the patch and to its first channel.
        std::snprintf(name, sizeof name, "%s %02d", prefix, p + 1);
        patch.name = name;
        patch.chans.front().name = name;
        patches.push_back(std::move(patch));
    }
    return patches;
}

// Two key regions each, split at middle C, over the basic waves (bank 0: sine 0, saw 1, square
// 2, triangle 3).
std::vector<tWavetableData> moreWaves() {
    // The first region takes the low wave and the second the high one. "Saw Sine", for example, is
    // saw below the split and sine above it.
    const auto split = [](const char* name, int16_t low, int16_t high) {
        return tWavetableData{name, 1, {{0, low, 69, 59}, {0, high, 69, 127}}};
    };
    return {split("Saw Sine", 1, 0), split("Square Saw", 2, 1), split("Sine Triangle", 0, 3)};
}

} // namespace

// Only the first dataIdentSize bytes, the identifier, are replaced with the user kind's; the patch
// records are left as patchBankImage made them.
tBankImage userBankFileImage(const std::vector<tPatchData>& patches, tByteOrder order) {
    tBankImage image = patchBankImage(patches, order);
    std::copy_n(dataFileIdent(dataUser), dataIdentSize, image.begin());
    return image;
}

int writeEditorBanks(const tTempFolder& temp, std::string* failedFile) {
    const std::string app = temp.file("app/Kestrova/Ondrix/");
    std::vector<tSoundSetFile> files = soundSetFiles();
    files.push_back({"002 More Waves.wvt", wavetableBankImage(kWavetableMelody, moreWaves())});
    files.push_back({"003 No Waves.wvt", wavetableBankImage(kWavetableMelody, {})});
    files.push_back({"010 No Patches.pth", patchBankImage({})});
    files.push_back(
        {"020 Forty.pth", patchBankImage(numberedSingles("Forty", editorBanks::numFortyPatches))});
    // A nonzero code from the application files is returned at once, before the user folder is
    // created.
    if (const int code = writeSoundSetFiles(app, files, failedFile)) return code;

    const std::string user = temp.file("user/Kestrova/Ondrix/");
    std::filesystem::create_directories(user);
    const char* const userName = "120 Ten.usr";
    const int code = writeUserBankFile(
        (user + userName).c_str(), userBankFileImage(numberedSingles("Ten", editorBanks::numTenUserPatches)));
    // failedFile is written here only when the user bank fails; on success it is left untouched.
    if (code != 0 && failedFile) *failedFile = userName;
    return code;
}
