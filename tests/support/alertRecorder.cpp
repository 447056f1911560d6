/*
 * Swaps in an alert handler for the object's lifetime and restores the one it replaced on
 * destruction. The handler and every member function share one mutex.
 */
#include "tests/support/alertRecorder.h"

tAlertRecorder::tAlertRecorder() {
    previous = osSetAlertHandler([this](const OsAlertRequest& request) {
        std::function<void(const OsAlertRequest&)> seen;
        int answer;
        {
            std::lock_guard guard(lock);
            recorded.push_back(request);
            seen = callback;
            answer = response;
        }
        // The observer runs unlocked on copies taken under the lock, so it may call answer() or
        // alerts() without deadlock. The answer for this request is already fixed by then, so
        // answer() only affects later requests.
        if (seen) seen(request);
        return answer;
    });
}

tAlertRecorder::~tAlertRecorder() {
    osSetAlertHandler(previous);
}

void tAlertRecorder::answer(int platformResponse) {
    std::lock_guard guard(lock);
    response = platformResponse;
}

void tAlertRecorder::onAlert(std::function<void(const OsAlertRequest&)> observer) {
    std::lock_guard guard(lock);
    callback = std::move(observer);
}

std::vector<OsAlertRequest> tAlertRecorder::alerts() const {
    std::lock_guard guard(lock);
    return recorded;
}
