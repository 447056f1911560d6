#pragma once

// Free functions on files and folders. Paths go to the system as their UTF-8 form.

#include "framework/core/kavoStr.h"

// Makes the folder (permissions 0777 before the process's mask); with the recursive flag its
// missing parents first. True only when the folder itself was created by this call: an existing
// folder, an empty path, or a path ending in a separator (whose folder was made as the parent)
// give false. Callers that need the folder test for it rather than trusting the result.
bool kavoDirectoryMake(const kavoStr& path, bool recursive);

// True when the path names an existing file or folder.
bool kavoFileExist(const kavoStr& path);

class kavoWnd;

// The size of the file in bytes, or -1 (all bits set) when it cannot be opened for reading (a
// folder cannot).
unsigned long long kavoFileGetSize(const kavoStr& path);

// Copies the file; with makeFolder the destination's folder is made first. The copy is written
// beside the destination and only replaces it once every byte is written, so a failed copy
// returns false and leaves an existing destination as it was. Source and destination naming one
// file is refused. An unreadable source or an uncreatable destination is logged.
bool kavoFileCopy(const kavoStr& source, const kavoStr& destination, bool makeFolder);

// Renames the file, replacing an existing destination in one step; with makeFolder the
// destination's folder is made first. True at once when both paths are the same text; a rename
// that changes only letter case works too.
bool kavoFileMove(const kavoStr& source, const kavoStr& destination, bool makeFolder);

// Deletes the file. With removeFolder, a deleted file's folder is removed too when it is now
// empty, and the result says whether the folder was removed; otherwise whether the file was
// deleted.
bool kavoFileDelete(const kavoStr& path, bool removeFolder);

// Opens the path with the default application: an "http://" or "https://" address (any letter
// case) as a web address, anything else as a file. True when the system accepted. The other
// arguments are not used. When no program could open it, one warning line says so.
bool kavoFileExecute(const kavoStr& path, const kavoStr* arguments = nullptr, const kavoStr* folder = nullptr,
                     bool unused1 = false, bool unused2 = false, bool unused3 = false, bool unused4 = false,
                     unsigned int* unused5 = nullptr);

// The modal file dialog. Its title is "Export <description>" or "Import <description>", or with a
// subject "Export <subject> <description>"; it offers one file type (the description and ext, which
// is given with its dot), an open dialog also every file, and proposes the current text of result
// as the name. On confirmation result becomes the first chosen path, for a save dialog with ext
// attached when the path has no extension, and the result is true; false when cancelled, result
// then untouched. The window and the coordinates are not used. When no program could show the
// dialog, one warning line says so.
bool kavoFileSelect(bool save, kavoStr* result, const kavoStr& initialFolder, const kavoStr& ext,
                    const kavoStr& description, const kavoStr& subject, const kavoWnd* window = nullptr,
                    int x = 0, int y = 0);

// Always false: a placeholder that tests nothing.
bool kavoDirectoryExist(const kavoStr& path);

// True when a probe file "kavo-temp-file-writable.tmp" can be created in the folder (making the
// folder when it is missing); the probe is deleted again.
bool kavoDirectoryWritable(const kavoStr& path);

// Makes the destination with its parents, then copies each entry of the source whose name matches
// "*.*": folders (with recursive) by the same walk, files (with copyFiles) by kavoFileCopy. Stops at
// the first failure; false when any copy failed. Links are copied as the files they lead to and
// never walked into.
bool kavoDirectoryCopy(const kavoStr& source, const kavoStr& destination, bool recursive, bool copyFiles);

// Deletes each entry of the folder whose name matches "*.*": files and links (a link as the link
// itself), and with recursive the subfolders, emptied first. Stops at the first failure; returns
// whether the last operation succeeded (true when there was none).
bool kavoDirectoryEmpty(const kavoStr& path, bool recursive);

// Removes the folder, emptied first by kavoDirectoryEmpty when emptyFirst is set; true when it was
// removed. The second argument is not used.
bool kavoDirectoryDelete(const kavoStr& path, bool unused, bool recursive, bool emptyFirst);

// The process's current folder, however long; false when it cannot be read (out then untouched).
bool kavoDirectoryGetCurrent(kavoStr* out);
bool kavoDirectorySetCurrent(const kavoStr& path);
