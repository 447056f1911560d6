#pragma once

// kavoFileAtomic: the one way user data is saved. It writes "<target>.<pid>.<n>.tmp" in the
// target's folder (so a reader's "*.ext" pattern never matches it; n counts the saves of the
// process, and the file is created new, so two saves never share one) and only commit() puts it
// in place:
// every write, the flush, the fsync and the close are checked, then the file is renamed over the
// target. On any failure, or when the object dies without a commit, the temporary file is removed
// and the target stays exactly as it was.
//
//     kavoFileAtomic file(path);
//     if (file.getError()) ...               // not created: the errno of the open
//     file.writeVal(...);                    // failures are kept in the object
//     if (int code = file.commit()) ...      // nothing was replaced

#include "framework/files/kavoFile.h"

class kavoFileAtomic : public kavoFile {
public:
    // Creates the temporary file (kWriteNew and kExclusive, with the text bit of mode when given),
    // creating missing parent folders.
    explicit kavoFileAtomic(const kavoStr& target, unsigned mode = kWriteNew);
    ~kavoFileAtomic() override;

    // 0 when the target now holds what was written, else the errno (or file code) of the first
    // failure of this file. Nothing is left to commit afterwards: a second call gives kErrNotOpen.
    virtual int commit();
    // The path the data goes to in the end.
    virtual const kavoStr& getTarget() const;

private:
    kavoStr target;
    kavoStr temporary;
    bool created = false;
    void discard();
};
