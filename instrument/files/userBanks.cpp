/*
 * Reads a user bank file into a category of the patch list and writes a category back out as a
 * bank image. readUserBank checks the bank header against the one accepted version and reads the
 * patch records within the user limits. It then brings every colour into the palette and passes
 * any fault in the records to damage, which logs it and picks the message for the box. Writing
 * builds the image from the category's patches and hands it to kavoFileAtomic, whose commit result
 * is the answer.
 */
#include "instrument/files/userBanks.h"

#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchRecord.h"

#include <algorithm>
#include <span>

namespace {

// The one version readBankHeader accepts for a user bank.
constexpr uint32_t acceptedVersions[] = {patchBankVersion};

constexpr const char* damagedPatches =
    "Invalid number of patches in a category.\nBackup and initialization will be executed.";
constexpr const char* damagedChannels =
    "Invalid number of channels in a patch.\nBackup and initialization will be executed.";
constexpr const char* damagedValues =
    "Invalid number of values in a patch.\nBackup and initialization will be executed.";
constexpr const char* damagedGlobals =
    "Invalid number of global values in a patch.\nBackup and initialization will be executed.";

// Logs the count that made the bank unusable and gives the message of its box.
const char* damage(const tPatchFault& fault, int position, const tPatchCategory& ctg) {
    // A category without a patch array logs an empty patch name, so none of the log lines below
    // reads through null.
    const char* const patchName = ctg.patches != nullptr ? ctg.patches[fault.patch].name : "";
    // Each kind of fault has its own log line and message; a bank read whole has the kind none and
    // gets null.
    switch (fault.kind) {
    case tPatchFaultKind::patches:
        __log(4, true, "[%d:%03d] %s: numPatches = %d", position, ctg.number, ctg.name, fault.count);
        return damagedPatches;
    case tPatchFaultKind::channels:
        __log(4, true, "%03d %s - %03d %s", position, ctg.name, fault.patch, patchName);
        return damagedChannels;
    case tPatchFaultKind::values:
        __log(4, true, "[%d:%03d] %s (%03d) %s[%d]: numValues = %d", position, ctg.number, ctg.name,
              fault.patch, patchName, fault.chan, fault.count);
        return damagedValues;
    case tPatchFaultKind::globals:
        __log(4, true, "[%d:%03d] %s (%03d) %s: numGlobalValues = %d", position, ctg.number, ctg.name,
              fault.patch, patchName, fault.count);
        return damagedGlobals;
    case tPatchFaultKind::none:
        break;
    }
    // Null is the answer readUserBank passes on when the bank was read whole.
    return nullptr;
}

} // namespace

const char* readUserBank(tDataFileReader& in, int position) {
    tPatchCategory& ctg = patchList.categories[position];
    uint32_t version = 0;
    // readBankHeader fills version so that the log line for an unsupported version can show it.
    const int header = readBankHeader(in, dataUser, acceptedVersions, &version);
    if (header == fileWrongFormat) {
        __log(4, true, "[%d:%03d] %s : file ID is not correct.", position, ctg.number, ctg.name);
        return "User file ID is not correct.\nBackup and initialization will be executed.";
    }
    // A file in the other byte order is not refused: it is only noted at level 1, and the reading
    // goes on.
    if (in.isSwapping()) __log(1, false, "[%03d %s] User endian doesn't matched.", position, ctg.name);
    // The wrong-format check comes first, so its own message wins; any other result that is not
    // fileOK is reported as an unsupported version.
    if (header != fileOK) {
        __log(4, true, "[%d:%03d] %s: file version is not supported. (%0X)", position, ctg.number, ctg.name,
              version);
        return "User file version is not supported.\nBackup and initialization will be executed.";
    }

    // Colours are reduced even after a fault, over the numPatches the records left in the
    // category, so the patches kept before the damage also fit the palette.
    const tPatchFault fault = readPatchRecords(in, ctg, userPatchLimits);
    // The editor's palette has nine colours; a bank may hold any number.
    for (int p = 0; p < ctg.numPatches; ++p)
        ctg.patches[p].colour = reducedPatchColor(ctg.patches[p].colour);
    return damage(fault, position, ctg);
}

// For example, number 7 and name "Pads" give "007 Pads", and number 121 gives "121 Pads".
std::string userBankStem(const tPatchCategory& ctg) {
    kavoStr stem;
    stem.format("%03d %s", ctg.number, ctg.name);
    return stem.c();
}

tByteImage userBankImage(const tPatchCategory& ctg) {
    // A null array gives an empty image, a negative count gives none, and a count above maxPatches
    // is cut to it, so the span never covers more than the array may hold.
    const int numPatches = ctg.patches != nullptr ? std::clamp(ctg.numPatches, 0, maxPatches) : 0;
    return patchBankImage(dataUser, std::span<const tPatch>(ctg.patches, numPatches));
}

int writeUserBankFile(const kavoStr& path, const tByteImage& image) {
    kavoFileAtomic file(path);
    // When the file cannot be opened nothing is written, but commit is still called, and its
    // result is the answer in both cases.
    if (!file.getError()) file.write(image.data(), 1, image.size());
    return file.commit();
}

int writeUserBankFile(const kavoStr& path, const tPatchCategory& ctg) {
    // Builds the image first; the file is touched only by the overload above.
    return writeUserBankFile(path, userBankImage(ctg));
}
