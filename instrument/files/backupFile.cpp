#include "instrument/files/backupFile.h"

#include "framework/core/kavoTime.h"
#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileUtil.h"

std::function<unsigned long long()> backupClockSeam;

unsigned long long backupMoment() {
    return backupClockSeam ? backupClockSeam() : kavoTime::getCurrentTimeAsMicrosec();
}

kavoStr backupFileName(const kavoStr& path, unsigned long long moment) {
    kavoTime local;
    kavoTime::microsec2time(moment, &local);
    kavoStr stamp;
    local.toString(&stamp, '-', '-');
    kavoStr name(path);
    name.cat(".");
    name.cat(stamp);
    name.cat(".bak");
    return name;
}

bool moveFileToBackup(kavoFile& file, unsigned long long moment) {
    const kavoStr path(file.getName());
    file.close(false);
    const kavoStr backup = backupFileName(path, moment);
    // Two backups within one second share the name: the later one replaces the earlier, in the
    // rename itself, so that a move that fails leaves the earlier one as it was.
    return kavoFileMove(path, backup, false);
}
