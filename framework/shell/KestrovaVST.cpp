#include "framework/shell/KestrovaVST.h"

#include "framework/core/kavoLog.h"
#include "framework/files/kavoFileAtomic.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoCocoa.h"
#include "framework/platform/kavoProperty.h"
#include "framework/shell/kavoVST.h"

#include <atomic>

namespace {

// Scopes of the preference store: the low 16 bits choose the domain.
constexpr unsigned kScopeMachine = 0;
constexpr unsigned kScopeUser = 1;

const KestrovaVSTFolders platformFolders;
std::atomic<const KestrovaVSTFolders*> installedFolders{nullptr};

const KestrovaVSTFolders& folders() {
    const KestrovaVSTFolders* installed = installedFolders.load(std::memory_order_acquire);
    return installed ? *installed : platformFolders;
}

// A folder that is found but empty would make every path below it relative.
bool found(bool given, const kavoStr& folder) {
    return given && !folder.isEmpty();
}

// The folder exists afterwards (a trailing "/" makes a file of that name count as missing).
bool madeWhenMissing(const kavoStr& folder) {
    if (kavoFileExist(folder)) return true;
    kavoDirectoryMake(folder, true);
    return kavoFileExist(folder);
}

} // namespace

bool KestrovaVSTFolders::applicationSupport(kavoStr* out) const {
    return kavoCocoaGetPathUserAppSupport(out);
}

bool KestrovaVSTFolders::caches(kavoStr* out) const {
    return kavoCocoaGetPathUserCache(out);
}

bool KestrovaVSTFolders::temporary(kavoStr* out) const {
    return kavoCocoaGetPathTemp(out);
}

bool KestrovaVSTFolders::home(kavoStr* out) const {
    return kavoCocoaGetPathHome(out);
}

const KestrovaVSTFolders* KestrovaVSTSetFolders(const KestrovaVSTFolders* replacement) {
    return installedFolders.exchange(replacement, std::memory_order_acq_rel);
}

KestrovaVST::KestrovaVST(int32_t wrapperId, const char* productName, uint32_t version, const char* bundle,
                         const char* folder, const std::vector<std::string>& factoryExtensions)
    : wrapperId(wrapperId), product(productName ? productName : ""), version(version),
      bundleId(bundle ? bundle : ""), folderName(folder ? folder : product) {
    const char* const maker = Kestrova::vendorName;
    const std::string productFolder = std::string(maker) + "/" + folderName;
    std::vector<std::string> searched;
    bool dataFound = false;
    const kavoStr root =
        kavoCocoaGetPathAppData(productFolder.c_str(), factoryExtensions, &searched, &dataFound);
    pathApp.format("%s/%s/%s/", root.c(), maker, folderName.c_str());

    findUserFolder();

    pathApp.attachSlash();
    pathUser.attachSlash();
    pathReserved.attachSlash();

    if (!pathUser.isEmpty()) {
        logPath = pathUser + product.c_str() + ".log";
        __logBegin(&logPath);
    }

    bool first = false;
    {
        kavoSyncScope hold(kavoVSTSyncCS);
        first = kavoVSTNumInstances < 2;
    }
    if (first) {
        __log(1, false, "%s:%s: Path(App): %s", maker, product.c_str(), pathApp.c());
        __log(1, false, "%s:%s: Path(Usr): %s", maker, product.c_str(), pathUser.c());
        // Saves killed on the way (a crash, a host ended by force) leave their temporary files.
        if (!pathUser.isEmpty()) kavoFileAtomicRemoveLeftovers(pathUser);
    }
    // Without its factory data the product opens and stays silent; this line is the one place that
    // says why, to the log file and the console, once in the process.
    static std::atomic<bool> reportedMissingData{false};
    if (!factoryExtensions.empty() && !dataFound && !reportedMissingData.exchange(true)) {
        std::string folders;
        for (const std::string& searchedRoot : searched)
            folders += (folders.empty() ? "" : ", ") + searchedRoot + "/" + productFolder + "/";
        __log(4, true, "%s:%s: No factory data found; searched: %s", maker, product.c_str(), folders.c_str());
    }
}

KestrovaVST::~KestrovaVST() {
    // The log file name is the process's: only the last instance may clear it. The shell part
    // still counts this instance, so the last one sees a count of 1.
    kavoSyncScope hold(kavoVSTSyncCS);
    if (kavoVSTNumInstances <= 1) __logEnd();
}

void KestrovaVST::findUserFolder() {
    const char* const maker = Kestrova::vendorName;
    const char* const name = product.c_str();
    const auto below = [&](const kavoStr& base) {
        kavoStr folder;
        folder.format("%s/%s/%s/", base.c(), maker, folderName.c_str());
        return folder;
    };

    kavoStr base;
    if (found(folders().applicationSupport(&base), base)) {
        pathUser = below(base);
        if (!madeWhenMissing(pathUser)) {
            __log(3, true, "%s:%s: User path not makeable : %s", maker, name, pathUser.c());
            pathUser.clear();
        } else if (!kavoDirectoryWritable(pathUser)) {
            __log(3, true, "%s:%s: User path not accessible : %s", maker, name, pathUser.c());
            pathUser.clear();
        }
        if (!pathUser.isEmpty()) return;
    }

    base.clear();
    if (!found(folders().caches(&base), base)) {
        __log(3, true, "%s:%s: User path (Cache) not found.", maker, name);
        if (!found(folders().temporary(&base), base)) {
            __log(3, true, "%s:%s: User path (Temp) not found.", maker, name);
            kavoStr home;
            if (!found(folders().home(&home), home))
                __log(4, true, "%s:%s: User path can't be found", maker, name);
            else if (home.c()[0] != '/')
                __log(4, true, "%s:%s: User path can't be converted", maker, name);
            else
                base.format("%s/.config", home.c());
        }
    }
    // Without a base there is no user folder: a path formed from nothing would lie in the
    // file-system root or in whatever folder the host runs in.
    if (base.isEmpty()) {
        pathUser.clear();
        return;
    }

    const kavoStr folder = below(base);
    pathUser = folder;
    if (!madeWhenMissing(pathUser)) {
        __log(3, true, "%s:%s: User path not makeable : %s", maker, name, folder.c());
        pathUser.clear();
    }
    if (pathUser.isEmpty() || !kavoDirectoryWritable(pathUser)) {
        __log(3, true, "%s:%s: User path not accessible. (%s)", maker, name, folder.c());
        pathUser = base;
    }
}

bool KestrovaVST::propGetStr(unsigned scope, const kavoStr& key, kavoStr* out) {
    return kavoPropertyGetStr(scope, Kestrova::vendorName, folderName.c_str(), key, out, bundleId.c_str());
}

bool KestrovaVST::propSetStr(unsigned scope, const kavoStr& key, const kavoStr& value) {
    return kavoPropertySetStr(scope, Kestrova::vendorName, folderName.c_str(), key, value, bundleId.c_str());
}

bool KestrovaVST::propLoadPath(const kavoStr& key, kavoStr* out) {
    return propGetStr(kScopeUser, key, out) || propGetStr(kScopeMachine, key, out);
}

bool KestrovaVST::propSavePath(const kavoStr& key, const kavoStr& value) {
    return propSetStr(kScopeUser, key, value);
}

const kavoStr& KestrovaVST::getPathApp() const {
    return pathApp;
}

const kavoStr& KestrovaVST::getPathUser() const {
    return pathUser;
}

char KestrovaVST::getEndian() const {
    return endian;
}
