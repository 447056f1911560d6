#pragma once

// Stands in for the user in front of alerts while the object lives: records every alert request
// and answers each with the platform response the test set (the first button unless set). The
// handler before comes back afterwards. One object at a time.

#include "platform/os/osAlert.h"

#include <functional>
#include <mutex>
#include <vector>

class tAlertRecorder {
public:
    tAlertRecorder();
    ~tAlertRecorder();
    tAlertRecorder(const tAlertRecorder&) = delete;
    tAlertRecorder& operator=(const tAlertRecorder&) = delete;

    // The platform response given from now on (kOsAlertFirstButton + i for the i-th button).
    void answer(int response);
    // Called with each request before it is answered (to look at what else happened by then).
    void onAlert(std::function<void(const OsAlertRequest&)> callback);
    std::vector<OsAlertRequest> alerts() const;

private:
    mutable std::mutex lock;
    std::vector<OsAlertRequest> recorded;
    int response = kOsAlertFirstButton;
    std::function<void(const OsAlertRequest&)> callback;
    OsAlertHandler previous;
};
