// Opening a file that must be a regular file.
//
// A plain open of a FIFO waits for a writer (or a reader) for ever, and a device or socket in the
// place of a data file or the log would hang or mislead whoever reads it, so only regular files
// are opened. The open itself never blocks: it is made non-blocking and the flag is cleared once
// the file is known to be regular.
#pragma once

#include <sys/types.h>

// open(2) with these flags and creation mode, for a regular file only: -1 with errno EISDIR for a
// folder, EACCES for anything else that is no regular file (as for a file that cannot be read),
// or the errno of the failing call. The descriptor is closed on exec.
int osOpenRegularFile(const char* path, int flags, mode_t mode = 0666);
