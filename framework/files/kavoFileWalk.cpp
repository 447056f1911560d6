/*
 * Lists the entries of one folder that match "*.*", each marked with whether lstat finds it to be
 * a folder itself.
 */
#include "framework/files/kavoFileWalk.h"

#include "framework/files/kavoFileFind.h"

#include <sys/stat.h>

std::vector<kavoFileWalkEntry> kavoFileWalkList(const kavoStr& folder) {
    std::vector<kavoFileWalkEntry> entries;
    const kavoStr path = folder + "*.*";
    kavoFileFind find(path, true);
    kavoStr name;
    for (bool more = find.first(path, &name); more; more = find.next(&name)) {
        struct stat status {};
        // lstat does not follow links, so a link to a folder is marked as no folder; an entry that
        // lstat cannot read is marked as no folder too.
        const bool isFolder = lstat((folder + name).c(), &status) == 0 && S_ISDIR(status.st_mode);
        entries.push_back({name, isFolder});
    }
    return entries;
}
