#pragma once

// kavoFileFind: lists the entries of one folder whose names match a wildcard pattern, in the
// order the system reads them (not sorted), never "." or "..".
//
//     kavoFileFind find(folder + "*.pth", true);
//     kavoStr name;
//     for (bool more = find.first(folder + "*.pth", &name); more; more = find.next(&name)) ...
//
// Names match case-insensitively ("*" any run, "?" one character). Attributes, size and times
// come from the file status of the entry (links followed, so a link to a folder lists as a
// folder); they are 0 when the status cannot be read.

#include "framework/core/kavoStr.h"

#include <dirent.h>

class ferolArrayString;

// Attribute bits of a listed entry.
inline constexpr unsigned kavoFileAttrFolder = 0x10000;
inline constexpr unsigned kavoFileAttrReadOnly = 0x20000; // the owner has no write permission
inline constexpr unsigned kavoFileAttrHidden = 0x40000;   // the name begins with "."

class kavoFileFind {
public:
    // Keeps the wildcard path and the file-system flag; nothing is opened. Without the flag the
    // same entries are listed, all with attributes 0.
    kavoFileFind(const kavoStr& path, bool fileSystem);
    // Closes an open listing.
    virtual ~kavoFileFind();

    kavoFileFind(const kavoFileFind&) = delete;
    kavoFileFind& operator=(const kavoFileFind&) = delete;

    // Starts a new listing of the folder of path, matching its file name and extension, and gives
    // the first matching entry: its bare name, attributes, size in bytes and status-change,
    // modification and access times (seconds since the epoch). Any output may be null. False when
    // the folder cannot be opened or nothing matches.
    virtual bool first(const kavoStr& path, kavoStr* name = nullptr, unsigned int* attr = nullptr,
                       unsigned long long* size = nullptr, unsigned long long* changed = nullptr,
                       unsigned long long* modified = nullptr, unsigned long long* accessed = nullptr);
    // The next matching entry; false at the end. Without an open listing it starts one on the
    // path given last (to first or to the constructor).
    virtual bool next(kavoStr* name = nullptr, unsigned int* attr = nullptr,
                      unsigned long long* size = nullptr, unsigned long long* changed = nullptr,
                      unsigned long long* modified = nullptr, unsigned long long* accessed = nullptr);
    virtual void close();
    // The number of entries first and next give for the path; the listing is closed afterwards.
    virtual int getNumFiles(const kavoStr& path);
    // Reads entries until one matches the pattern; null at the end. The argument is not used: the
    // entry returned stays valid until the next read.
    virtual dirent* getMatchFile(dirent* unused = nullptr);

    // The folder and read-only bits of a file mode; 0 without the file-system flag.
    unsigned int getAttrCode(unsigned int mode) const;

private:
    kavoStr folder; // the path given last until a listing opens, then its folder ending in "/"
    bool fileSystem;
    DIR* dir = nullptr;
    kavoStr pattern; // file name and extension of the searched path

    bool report(const dirent* entry, kavoStr* name, unsigned int* attr, unsigned long long* size,
                unsigned long long* changed, unsigned long long* modified,
                unsigned long long* accessed) const;
};

// Adds to list the full paths of the folder's files (not folders) that match each of the
// ";"-separated patterns, pattern by pattern; a pattern may hold a subfolder part, which stays in
// the added path. With the recursive flag the subfolders whose names match "*.*" come first,
// depth first, each added with a trailing "/" when addFolders is set and then listed the same
// way. A link is never followed into. Returns the number of files added.
int kavoFileFindMakeList(ferolArrayString* list, const kavoStr& folder, const kavoStr& patterns,
                         bool recursive, bool addFolders);
