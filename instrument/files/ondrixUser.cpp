// The instrument's user banks and patch colours: loaded by the first instance after the factory
// banks, written at start-up when they are missing or damaged, and whenever the user stores a
// patch or gives one a colour.
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileUtil.h"
#include "instrument/Ondrix.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t emptyPatchColor = 1;
constexpr int firstSendGlobal = 9; // global parameters 9..16: the send effects' values

// The file each user category was read from, by list position, without folder but with its
// extension as listed ("120 Mine.USR"); empty for a bank that has no file yet. A bank whose number
// or name came out other than its file name says is written under the new name, and the old file
// must then go, or every start would load both and every store would add another copy.
std::array<std::string, maxPatchCategories> userBankSources;

// Serialises the writes of user banks: two editors saving at once write one after the other, and
// the table of sources above changes under one writer only.
constinit kavoProcessLock syncUserWrite;

bool isUserPosition(int c) {
    return c >= patchList.firstUser && c < patchList.numCategories && c < maxPatchCategories;
}

// The number of the user category before the position, or 119 before the first.
int previousUserNumber(int position) {
    return position > patchList.firstUser ? patchList.categories[position - 1].number : firstUserNumber - 1;
}

// An empty bank is numbered by its distance from the first user position, yet always above the
// bank before it: a number that another category holds would make the colours and the patch
// references of both ambiguous.
int emptyBankNumber(int position) {
    return std::max(firstUserNumber + position - patchList.firstUser, previousUserNumber(position) + 1);
}

void copyName(char (&field)[bankNameSize], const char* text) {
    copyNameField(field, bankNameSize, text, std::strlen(text));
}

// 128 patches "<empty>", each a single of channel 1 of the defaults with their send values and no
// tempo of its own.
tPatch* newEmptyPatches(const tProgram& defaults) {
    tPatch* patches = new tPatch[maxPatches]();
    for (int p = 0; p < maxPatches; ++p) {
        tPatch& patch = patches[p];
        copyName(patch.name, emptyPatchName);
        patch.colour = emptyPatchColor;
        patch.numChs = 1;
        patch.chans = new tPatchChan[1]();
        copyName(patch.chans[0].name, emptyPatchName);
        patch.chans[0].numValues = maxPatchValues;
        for (int i = 0; i < maxPatchValues; ++i)
            patch.chans[0].values[i] = defaults.paramValue(prm::chanIndex(0, prm::firstChanLocal + i));
        patch.numVals = maxPatchGlobals;
        patch.vals = new float[maxPatchGlobals]();
        for (int i = 0; i < numPatchSendValues; ++i)
            patch.vals[i] = defaults.paramValue(firstSendGlobal + i);
    }
    return patches;
}

void deletePatches(tPatch* patches, int count) {
    for (int p = 0; patches != nullptr && p < count; ++p)
        freePatchArrays(patches[p]);
    delete[] patches;
}

// Turns the user category at the position into an empty bank, under the lock that every patch load
// holds, so that no instance reads the arrays while they change.
void makeEmptyBank(int position, const tProgram& defaults) {
    tPatchCategory& ctg = patchList.categories[position];
    tPatch* const fresh = newEmptyPatches(defaults);
    const int number = emptyBankNumber(position);
    tPatch* old = nullptr;
    int oldCount = 0;
    {
        kavoSyncScope hold(syncConfig);
        if (ctg.number >= 0 && ctg.number < numCategoryNumbers && seqnPatch[ctg.number] == position)
            seqnPatch[ctg.number] = -1;
        old = ctg.patches;
        oldCount = std::clamp(ctg.numPatches, 0, maxPatches);
        ctg.patches = fresh;
        ctg.numPatches = maxPatches;
        ctg.number = number;
        kavoStr name;
        name.format("User %d", position - patchList.firstUser + 1);
        copyName(ctg.name, name.c());
        ctg.colour = userCategoryColor;
        ctg.colorFile = 0;
        seqnPatch[number] = position;
    }
    deletePatches(old, oldCount);
    userBankSources[position].clear();
}

// Leaves the user category at the position without patches, like a bank whose file could not be
// opened, under the lock that every patch load holds.
void dropPatches(int position) {
    tPatchCategory& ctg = patchList.categories[position];
    tPatch* old = nullptr;
    int oldCount = 0;
    {
        kavoSyncScope hold(syncConfig);
        old = ctg.patches;
        oldCount = std::clamp(ctg.numPatches, 0, maxPatches);
        ctg.patches = nullptr;
        ctg.numPatches = 0;
    }
    deletePatches(old, oldCount);
}

// The name the category at the position is written under: the file it was read from while its
// number and name still match that file, whatever the case of the file's extension; otherwise
// "NNN Name.usr".
std::string userBankFileName(int position) {
    const std::string stem = userBankStem(patchList.categories[position]);
    const std::string& source = userBankSources[position];
    if (source.size() == stem.size() + std::strlen(userBankExtension) && source.starts_with(stem))
        return source;
    return stem + userBankExtension;
}

class tUserBankWriter {
public:
    explicit tUserBankWriter(const kavoStr& folder) : folder(folder) {}

    // Writes the category at the position, after any renamed bank whose old file has the name
    // this one is written under: that bank moves to its own name first, or its patches would be
    // lost with the file. False after the box of a file that could not be written.
    bool write(int position) {
        if (done[position]) return true;
        done[position] = true;
        const tPatchCategory& ctg = patchList.categories[position];
        // A reader refuses a bank without patches: one whose file could not be opened stays as it
        // is on disk.
        if (!hasPatches(ctg)) return true;
        const std::string file = userBankFileName(position);
        for (int k = patchList.firstUser; k < patchList.numCategories; ++k) {
            if (k != position && userBankSources[k] == file && !write(k)) return false;
        }

        // Copied under the lock that every store takes for its swap, and written outside it: the
        // audio blocks of every instance wait for that lock, never for the disk.
        tByteImage image;
        {
            kavoSyncScope hold(syncConfig);
            image = userBankImage(ctg);
        }
        const kavoStr path = folder + file.c_str();
        const int error = folder.isEmpty() ? ENOENT : writeUserBankFile(path, image);
        if (error) {
            bankFileErrorBox("User file create error.", path);
            __log(4, true, "file not created : %s [%08X]", path.c(), static_cast<unsigned>(error));
            return false;
        }
        std::string& source = userBankSources[position];
        if (!source.empty() && source != file && !isCurrentName(source))
            kavoFileDelete(folder + source.c_str(), false);
        source = file;
        return true;
    }

private:
    static bool hasPatches(const tPatchCategory& ctg) {
        kavoSyncScope hold(syncConfig);
        return ctg.patches != nullptr && ctg.numPatches >= 1;
    }

    // Another user category is (or will be) written under this name.
    static bool isCurrentName(const std::string& name) {
        for (int k = patchList.firstUser; k < patchList.numCategories; ++k) {
            if (userBankFileName(k) == name) return true;
        }
        return false;
    }

    const kavoStr& folder;
    bool done[maxPatchCategories] = {};
};

} // namespace

bool Ondrix::loadUser() {
    const kavoStr& folder = getPathUser();
    patchList.firstUser = patchList.numCategories;
    kavoStr names[maxBankFiles];
    const int found = folder.isEmpty() ? 0 : listBankFiles(folder, userBankExtension, names);
    const int count = std::min(found, maxPatchCategories - patchList.firstUser);

    int previous = firstUserNumber - 1;
    int combis = 0, singles = 0;
    std::vector<int> recovered;
    for (int i = 0; i < count; ++i) {
        const int position = patchList.numCategories;
        tPatchCategory& ctg = patchList.categories[position];
        ctg = tPatchCategory{};
        const kavoStr stem = bankFileStem(names[i]);
        const char* const file = stem.c();
        const kavoStr path = folder + names[i];

        int number = bankNumber(file);
        if (number > previous) {
            bankName(file, ctg.name);
        } else {
            number = previous + 1;
            copyName(ctg.name, file);
        }
        if (number >= numCategoryNumbers) {
            __log(4, true, "[%d:%03d] %s", position, number, file);
            bankFileErrorBox("Patches file No. is overflow.", path);
            ctg = tPatchCategory{};
            continue;
        }
        ctg.number = number;
        ctg.colour = userCategoryColor;
        seqnPatch[number] = position;
        userBankSources[position] = names[i].c();
        patchList.numCategories = position + 1;

        tDataFileReader in(path);
        if (in.getResult()) {
            __log(4, true, "[%d:%03d] %s : file open error (%s)", position, number, ctg.name, path.c());
            bankFileErrorBox("User file open error.", path);
        } else if (const char* damage = readUserBank(in, position)) {
            // The damaged file goes aside for the user; an empty bank takes its place. A file that
            // cannot be moved aside stays where it is, and the bank stays as one that could not be
            // opened: empty and never written, since the empty bank may have the file's very name.
            bankFileErrorBox(damage, path);
            if (backupFile(in.getFile())) {
                initUser(position);
                recovered.push_back(position);
            } else {
                __log(4, true, "[%d:%03d] %s : backup failed, the file stays as it is (%s)", position,
                      ctg.number, ctg.name, path.c());
                dropPatches(position);
            }
        }
        previous = ctg.number;

        int bankCombis = 0;
        for (int p = 0; p < ctg.numPatches; ++p)
            bankCombis += ctg.patches[p].numChs > 1 ? 1 : 0;
        const int bankSingles = ctg.numPatches - bankCombis;
        ondrixLog(1, false, "User[%03d] %3d Patches (Combi %d, Single %d) [%s]", ctg.number, ctg.numPatches,
                  bankCombis, bankSingles, ctg.name);
        combis += bankCombis;
        singles += bankSingles;
    }
    ondrixLog(1, false, "Total User %d Patches (Combi %d, Single %d)", combis + singles, combis, singles);
    // Written only once every file is read: the name of an empty bank may be that of a later
    // file, which the writer then knows and moves to its own name first.
    for (const int position : recovered)
        saveUser(position);
    return true;
}

bool Ondrix::initUser(int c) {
    // The default program may not be built yet when the first instance loads the banks.
    std::unique_ptr<tProgram> built;
    const tProgram* defaults = &defaultProgram;
    if (defaultProgram.version == 0) {
        built = std::make_unique<tProgram>();
        buildDefaultProgram(*built);
        defaults = built.get();
    }

    if (c >= 0) {
        if (!isUserPosition(c)) return false;
        makeEmptyBank(c, *defaults);
        return true;
    }
    // Only as many as the list has room for and as numbers remain.
    for (int position = patchList.numCategories;
         position < patchList.firstUser + minUserBanks && position < maxPatchCategories &&
         emptyBankNumber(position) < numCategoryNumbers;
         ++position) {
        patchList.categories[position] = tPatchCategory{};
        patchList.numCategories = position + 1;
        makeEmptyBank(position, *defaults);
    }
    return true;
}

bool Ondrix::saveUser(int c) {
    if (c >= 0 && !isUserPosition(c)) return false;
    kavoSyncScope writing(syncUserWrite);
    tUserBankWriter writer(getPathUser());
    const int first = c >= 0 ? c : patchList.firstUser;
    const int last = c >= 0 ? c : patchList.numCategories - 1;
    for (int position = first; position <= last; ++position) {
        if (!writer.write(position)) return false;
    }
    return true;
}

bool Ondrix::loadPatchColor() {
    const kavoStr& folder = getPathUser();
    return !folder.isEmpty() && readPatchColorFile(folder + patchColorFileName);
}

bool Ondrix::savePatchColor() {
    const kavoStr& folder = getPathUser();
    if (folder.isEmpty()) {
        __log(4, true, "file not created : %s [%08X]", patchColorFileName, static_cast<unsigned>(ENOENT));
        return false;
    }
    // Copied under the lock that every store takes for its swap, and written outside it.
    tByteImage image;
    {
        kavoSyncScope hold(syncConfig);
        image = patchColorImage();
    }
    return writePatchColorFile(folder + patchColorFileName, image) == 0;
}
