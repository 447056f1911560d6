// The maker's layer over the plug-in shell: where a product keeps its data and its preferences.
//
//   application data   <root>/Kestrova/<folder name>/: the factory data an installation puts in
//                      place (the root: the override variable, else the first of the prefix the
//                      library was installed into and the machine's data folders whose product
//                      folder holds a file with one of the product's factory extensions; never
//                      the user's data home). When none holds any, one error line names every
//                      folder searched, once in the process.
//   user data          <user's application support>/Kestrova/<folder name>/, made and tested when
//                      the product is built; when it cannot be made or written, the same below the
//                      caches folder, the temporary folder or home + "/.config", in that order
//   log file           <user data><product>.log
//   preferences        the store of the bundle identifier
//
// An empty getPathUser() means that there is no user folder at all: every reader and writer of the
// user's files then refuses with the file result code 3 instead of forming a path from it, and no
// log file is set.
//
// It is the second base of the product's class, after the shell (KestrovaVSTInstrument and the two
// effect wrappers), so it is built after the shell has counted the instance and destroyed before
// the shell counts it out.
#pragma once

#include "framework/core/kavoStr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestrova {
// The maker's name: the shell's vendor text, the first part of the log lines' prefix and the
// folder that holds the maker's products.
inline constexpr const char* vendorName = "Kestrova";
} // namespace Kestrova

class KestrovaVST {
public:
    // folderName null: the product's name. factoryExtensions: of the files that mark a folder as
    // holding the product's factory data (none: the folder alone). Sets the folders, the log file
    // and, for the first instance, logs both folders and removes the leftovers of killed saves
    // from the user folder.
    KestrovaVST(int32_t wrapperId, const char* product, uint32_t version, const char* bundleId,
                const char* folderName, const std::vector<std::string>& factoryExtensions = {});
    // The last instance of the process stops file logging.
    virtual ~KestrovaVST();

    KestrovaVST(const KestrovaVST&) = delete;
    KestrovaVST& operator=(const KestrovaVST&) = delete;

    // A text preference of the product's store. Scope: low 16 bits 0 for the machine-wide domain,
    // else the current user's. False when the key is missing (out untouched) or the value could
    // not be written through.
    virtual bool propGetStr(unsigned scope, const kavoStr& key, kavoStr* out);
    virtual bool propSetStr(unsigned scope, const kavoStr& key, const kavoStr& value);
    // A remembered folder of a file dialog: the current user's, else the machine-wide one; saved
    // for the current user (the machine-wide domain is not the user's to write).
    virtual bool propLoadPath(const kavoStr& key, kavoStr* out);
    virtual bool propSavePath(const kavoStr& key, const kavoStr& value);
    // Both end with "/"; the user folder is empty when there is none (see above).
    virtual const kavoStr& getPathApp() const;
    virtual const kavoStr& getPathUser() const;
    // 'L': the byte order the product writes its data in.
    virtual char getEndian() const;

protected:
    int32_t wrapperId; // the number the product passes; kept, read by nothing
    std::string product;
    uint32_t version;
    std::string bundleId;
    std::string folderName;
    kavoStr pathApp;
    kavoStr pathUser;
    kavoStr pathReserved; // always empty; nothing reads it
    kavoStr logPath;      // empty when there is no user folder
    char endian = 'L';

private:
    void findUserFolder();
};

// Where the user's standard folders come from: the platform's, unless a test installs others.
// Each gives the folder without a trailing "/", or false when there is none.
class KestrovaVSTFolders {
public:
    virtual ~KestrovaVSTFolders() = default;
    virtual bool applicationSupport(kavoStr* out) const;
    virtual bool caches(kavoStr* out) const;
    virtual bool temporary(kavoStr* out) const;
    virtual bool home(kavoStr* out) const;
};

// Installs the folders that products built from now on use (null: the platform's again) and returns
// the ones installed before (null for the platform's). The caller keeps them alive meanwhile.
const KestrovaVSTFolders* KestrovaVSTSetFolders(const KestrovaVSTFolders* folders);
