#pragma once

// kavoFileAtomic: the one way user data is saved. It writes "<target>.<pid>.<hex>.tmp" in the
// target's folder (so a reader's "*.ext" pattern never matches it; the hex part comes from a
// per-process random start and a count, so names never repeat across launches, even where the
// process id does; the file is created new, and a taken name makes it try a few others) and only
// commit() puts it in place:
// every write, the flush, the fsync and the close are checked, then the file is renamed over the
// target. On any failure, or when the object dies without a commit, the temporary file is removed
// and the target stays exactly as it was. A save killed on the way leaves its temporary file: the
// next save of the same target removes that target's leftovers older than two minutes in its
// folder, and kavoFileAtomicRemoveLeftovers clears a whole folder's.
//
// A target that is a symbolic link is followed (a chain of them too, up to 40, else ELOOP) to the
// file it finally names: the temporary file is made in that file's folder and renamed there, so the
// link stays and the file it names changes. A link naming a file that does not exist yet gets that
// file when its folder exists (ENOENT otherwise; no folder is made through a link). A target that
// exists and is no regular file is refused and left as it is, never opened: EISDIR for a folder,
// kErrNotRegularFile for a device, a FIFO or a socket.
//
//     kavoFileAtomic file(path);
//     if (file.getError()) ...               // not created: the errno of the open
//     file.writeVal(...);                    // failures are kept in the object
//     if (int code = file.commit()) ...      // nothing was replaced

#include "framework/files/kavoFile.h"

class kavoFileAtomic : public kavoFile {
public:
    // Creates the temporary file (kWriteNew and kExclusive, with the text bit of mode when given),
    // creating missing parent folders of a target that is no link when makeFolders is set; else a
    // missing folder fails with ENOENT.
    explicit kavoFileAtomic(const kavoStr& target, unsigned mode = kWriteNew, bool makeFolders = true);
    ~kavoFileAtomic() override;

    // 0 when the target now holds what was written, else the errno (or file code) of the first
    // failure of this file. Nothing is left to commit afterwards: a second call gives kErrNotOpen.
    virtual int commit();
    // The path the data goes to in the end: the target with its links followed.
    virtual const kavoStr& getTarget() const;

private:
    kavoStr target;
    kavoStr temporary;
    bool created = false;
    void discard();
};

// Removes the temporary files of this writer's pattern in the folder (not below it) that are older
// than two minutes: leftovers of saves that were killed. Younger ones may belong to a save that
// another process is still making. Only regular files go: a link of that name stays, and so does
// what it points to. Returns the number removed.
int kavoFileAtomicRemoveLeftovers(const kavoStr& folder);
