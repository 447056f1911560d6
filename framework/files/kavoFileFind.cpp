/*
 * Lists one folder's entries through POSIX opendir and readdir, filtering names against a wildcard
 * and filling attributes, size and times from stat. first splits the path into folder and pattern
 * and opens the folder; first and next both hand getMatchFile's entry to report. close releases
 * the folder handle and also runs from the destructor. kavoFileFindMakeList builds on this,
 * descending into subfolders through kavoFileWalkList and then running one listing per pattern.
 */
#include "framework/files/kavoFileFind.h"

#include "framework/core/ferolArrayString.h"
#include "framework/files/kavoFileWalk.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

kavoFileFind::kavoFileFind(const kavoStr& path, bool fileSystem) : folder(path), fileSystem(fileSystem) {}

kavoFileFind::~kavoFileFind() {
    kavoFileFind::close();
}

void kavoFileFind::close() {
    // The handle is cleared so that a second close, or the destructor, does not close it again.
    if (dir) closedir(dir);
    dir = nullptr;
}

bool kavoFileFind::first(const kavoStr& path, kavoStr* name, unsigned int* attr, unsigned long long* size,
                         unsigned long long* changed, unsigned long long* modified,
                         unsigned long long* accessed) {
    // An earlier listing is closed before the folder is reopened.
    close();
    kavoStr drive, folderPart, namePart, extPart;
    path.splitPath(&drive, &folderPart, &namePart, &extPart);
    folder = drive + folderPart;
    pattern = namePart + extPart;
    dir = opendir(folder.c());
    if (!dir) return false;
    return report(getMatchFile(), name, attr, size, changed, modified, accessed);
}

bool kavoFileFind::next(kavoStr* name, unsigned int* attr, unsigned long long* size,
                        unsigned long long* changed, unsigned long long* modified,
                        unsigned long long* accessed) {
    // Before first, folder still holds the constructor's path and pattern is empty; after a close,
    // folder plus pattern rebuild the path given last.
    if (!dir) return first(folder + pattern, name, attr, size, changed, modified, accessed);
    return report(getMatchFile(), name, attr, size, changed, modified, accessed);
}

int kavoFileFind::getNumFiles(const kavoStr& path) {
    int count = 0;
    for (bool more = first(path); more; more = next())
        ++count;
    close();
    return count;
}

dirent* kavoFileFind::getMatchFile(dirent*) {
    if (!dir) return nullptr;
    // The pattern is converted once per call, not once per entry.
    const wchar_t* wanted = pattern.w();
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (kavoStr(entry->d_name).imatch(wanted)) return entry;
    }
    return nullptr;
}

unsigned int kavoFileFind::getAttrCode(unsigned int mode) const {
    if (!fileSystem) return 0;
    unsigned int bits = 0;
    if (S_ISDIR(mode)) bits |= kavoFileAttrFolder;
    // A missing owner write bit means read-only, e.g. mode 0444 gives ReadOnly, and a folder with
    // 0755 gives Folder alone.
    if (!(mode & S_IWUSR)) bits |= kavoFileAttrReadOnly;
    return bits;
}

bool kavoFileFind::report(const dirent* entry, kavoStr* name, unsigned int* attr, unsigned long long* size,
                          unsigned long long* changed, unsigned long long* modified,
                          unsigned long long* accessed) const {
    if (!entry) return false;
    struct stat status {};
    // stat follows links, so the attributes describe the target. When stat fails, the name is
    // still given, every other output is 0, and the result is true.
    const bool known = stat((folder + entry->d_name).c(), &status) == 0;
    if (name) name->c(entry->d_name);
    if (attr) {
        *attr = known ? getAttrCode(status.st_mode) : 0;
        if (known && fileSystem && entry->d_name[0] == '.') *attr |= kavoFileAttrHidden;
    }
    if (size) *size = known ? (unsigned long long)status.st_size : 0;
    if (changed) *changed = known ? (unsigned long long)status.st_ctime : 0;
    if (modified) *modified = known ? (unsigned long long)status.st_mtime : 0;
    if (accessed) *accessed = known ? (unsigned long long)status.st_atime : 0;
    return true;
}

int kavoFileFindMakeList(ferolArrayString* list, const kavoStr& folder, const kavoStr& patterns,
                         bool recursive, bool addFolders) {
    if (!list) return 0;
    kavoStr base(folder);
    // The trailing slash lets base + name form a path.
    base.attachSlash();
    int added = 0;
    if (recursive) {
        // Subfolders are handled before the patterns, depth first; folders put in the list are not
        // counted in added.
        for (const kavoFileWalkEntry& entry : kavoFileWalkList(base)) {
            if (!entry.isFolder) continue;
            kavoStr sub = base + entry.name;
            sub.attachSlash();
            if (addFolders) list->addItem(sub);
            added += kavoFileFindMakeList(list, sub, patterns, recursive, addFolders);
        }
    }
    // unique_ptr owns the array that splitBy returns.
    const std::unique_ptr<ferolArrayString> each(patterns.splitBy(";", true));
    for (int i = 0; i < each->len(); ++i) {
        const kavoStr path = base + *each->getItem(i);
        kavoStr subfolder;
        // The folder part of base plus pattern includes any subfolder in the pattern, so subfolder
        // + name is the entry's full path.
        path.splitPath(nullptr, &subfolder, nullptr, nullptr);
        // The file-system flag is set so that attr carries the folder bit used to skip folders
        // below.
        kavoFileFind find(path, true);
        kavoStr name;
        unsigned int attr = 0;
        for (bool more = find.first(path, &name, &attr); more; more = find.next(&name, &attr)) {
            if (attr & kavoFileAttrFolder) continue;
            list->addItem(subfolder + name);
            ++added;
        }
    }
    return added;
}
