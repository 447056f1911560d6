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
