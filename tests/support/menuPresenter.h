#pragma once

// Stands in for the user in front of pop-up menus while the object lives: it is the registered
// menu presenter, records every request and answers each with the choice the test set (cancel
// unless set). The presenter before comes back afterwards. One object at a time.
//
//     tMenuPresenter menus;
//     menus.choose(14);                 // item 14 of the top level
//     menu->popup();
//     EXPECT_EQ(menus.requests().size(), 1u);
//
// A request's point is in the owner view's device pixels (see platform/os/osMenu.h).

#include "platform/os/osMenu.h"

#include <mutex>
#include <optional>
#include <vector>

class tMenuPresenter {
public:
    tMenuPresenter();
    ~tMenuPresenter();
    tMenuPresenter(const tMenuPresenter&) = delete;
    tMenuPresenter& operator=(const tMenuPresenter&) = delete;

    // The answer from now on: item `index` of the top level, a path into submenus, or cancel.
    void choose(int32_t index);
    void choosePath(OsMenuPath path);
    void cancel();
    std::vector<OsMenuRequest> requests() const;

private:
    mutable std::mutex lock;
    std::vector<OsMenuRequest> recorded;
    std::optional<OsMenuPath> answer;
    OsMenuPresenter previous;
};
