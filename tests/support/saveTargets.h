#pragma once

// The places a save can be pointed at, for the tests of every safe writer: a regular file, links
// (to a file, to a link, to nothing, into a missing folder, to themselves, to a FIFO) and things
// that are no regular file (a FIFO, a folder and, for a test run as root, a device node). Each is
// made in a folder of the test's own; a device node is made there with mknod, never taken from
// the system.

#include <functional>
#include <map>
#include <span>
#include <string>

struct tSaveTarget {
    const char* name;
    // Makes "<folder>/target" and whatever it names; the folder exists and is empty.
    void (*make)(const std::string& folder);
    // The file, relative to the folder, that a save to "target" writes; null when it is refused.
    const char* written;
    // The errno (or kavoFileBase code) of a refusal; 0 when the save goes through.
    int refusal;
    // Made only by root (mknod).
    bool rootOnly;
};

std::span<const tSaveTarget> saveTargets();

using tSnapshot = std::map<std::string, std::string>;

// Makes every target (those for root only when running as root) in a folder of its own under root,
// named after it, and calls save with the target, that folder and the folder's snapshot before.
void forEachSaveTarget(
    const std::string& root,
    const std::function<void(const tSaveTarget&, const std::string& folder, tSnapshot before)>& save);

// Every entry below the folder, links not followed: its path relative to the folder, with its kind
// and its bytes or link text. Two snapshots are equal when nothing there changed.
tSnapshot folderSnapshot(const std::string& folder);
