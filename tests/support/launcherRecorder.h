#pragma once

// Stands in for the system's default applications while the object lives: it is the registered
// launcher, records every request to open a file or a web address and answers each with the
// acceptance the test set (accepted unless set). The launcher before comes back afterwards. One
// object at a time.
//
//     tLauncherRecorder launcher;
//     engine().reportMIDIassign();
//     EXPECT_EQ(launcher.targets(), std::vector<std::string>{reportPath});

#include "platform/os/osLauncher.h"

#include <mutex>
#include <string>
#include <vector>

class tLauncherRecorder {
public:
    tLauncherRecorder();
    ~tLauncherRecorder();
    tLauncherRecorder(const tLauncherRecorder&) = delete;
    tLauncherRecorder& operator=(const tLauncherRecorder&) = delete;

    // Whether the requests from now on are accepted.
    void accept(bool accepted);
    std::vector<OsLaunchRequest> requests() const;
    // The requests' targets (file paths or addresses), in order.
    std::vector<std::string> targets() const;
    // Forgets the requests so far.
    void clear();

private:
    mutable std::mutex lock;
    std::vector<OsLaunchRequest> recorded;
    bool accepting = true;
    OsLauncher previous;
};
