/*
 * Replaces the menu presenter with one that records every request and returns the scripted answer.
 * choose, choosePath and cancel set that answer under the same lock.
 */
#include "tests/support/menuPresenter.h"

tMenuPresenter::tMenuPresenter() {
    previous = osSetMenuPresenter([this](const OsMenuRequest& request) {
        std::lock_guard guard(lock);
        recorded.push_back(request);
        return answer;
    });
}

tMenuPresenter::~tMenuPresenter() {
    osSetMenuPresenter(previous);
}

void tMenuPresenter::choose(int32_t index) {
    // A single index is a path of one level.
    choosePath(OsMenuPath{index});
}

void tMenuPresenter::choosePath(OsMenuPath path) {
    std::lock_guard guard(lock);
    answer = std::move(path);
}

void tMenuPresenter::cancel() {
    std::lock_guard guard(lock);
    // An empty answer is what every later request gets back.
    answer.reset();
}

std::vector<OsMenuRequest> tMenuPresenter::requests() const {
    std::lock_guard guard(lock);
    return recorded;
}
