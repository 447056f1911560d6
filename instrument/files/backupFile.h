#pragma once

// Moving a damaged data file aside, so that the user can still recover it after the instrument
// has written a fresh one in its place.

#include "framework/core/kavoStr.h"

#include <functional>

class kavoFile;

// path + "." + the local date and time of the moment + ".bak", e.g. "120 User 1.usr.2031-04-09
// 17-05-42.bak". moment counts microseconds since the epoch.
kavoStr backupFileName(const kavoStr& path, unsigned long long moment);

// Closes the file and moves it to its backup name for moment, replacing a file of that name.
// True when the file was moved; otherwise it and any earlier backup stay where they were.
bool moveFileToBackup(kavoFile& file, unsigned long long moment);

// The moment a backup made now is named after: the seam's below when set, else the clock's.
unsigned long long backupMoment();

// Test seam: when set, gives the moment (microseconds since the epoch) that the instrument's
// backups are named after, in place of the clock.
extern std::function<unsigned long long()> backupClockSeam;
