#pragma once

// The entries the recursive walkers visit in one folder: those matching "*.*", read in full
// before the walker acts, so that deleting or creating entries cannot disturb the reading.

#include "framework/core/kavoStr.h"

#include <vector>

struct kavoFileWalkEntry {
    kavoStr name;
    // A folder itself, not a link to one: the walkers never follow a link, so a link cannot lead
    // them out of the tree or round in a cycle.
    bool isFolder = false;
};

// The entries of the folder (given with its trailing "/"); none when it cannot be listed.
std::vector<kavoFileWalkEntry> kavoFileWalkList(const kavoStr& folder);
