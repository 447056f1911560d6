#pragma once

// Stands in for the user in front of pop-up menus and file dialogs while the object lives: it is
// the registered menu presenter and the registered file dialog, records every request and answers
// each with the choice the test set (cancel unless set). The presenter and the dialog before come
// back afterwards. One object at a time; alerts keep their own recorder (alertRecorder.h).
//
//     tChooser chooser;
//     chooser.chooseTitle("001~032/Strings");     // submenu "001~032", then its item "Strings"
//     EXPECT_EQ(menu->popup(150, 75, false), 7u);
//     EXPECT_EQ(chooser.requests().front().x, 150.0);
//
//     chooser.answerDialog("/tmp/x/song");        // the path the user picks
//     EXPECT_TRUE(kavoFileSelect(true, &name, folder, ".ptn", "Sequencer Pattern", ""));
//     EXPECT_EQ(chooser.dialogs().back().title, "Export Sequencer Pattern");
//
//     chooser.onRequest([&](const tChooser::Request& r) { /* the menu is open now */ });
//
// A menu answer stays until another is set: by position (`choose`, `choosePath`), by the id the
// request's items carry (`chooseId`, the first item at any depth with it) or by the titles as
// shown, submenu titles and the item's title joined by "/" (`chooseTitle`). An answer that names
// no item cancels. A request's point is in the owner view's device pixels (platform/os/osMenu.h).

#include "platform/os/osFileDialog.h"
#include "platform/os/osMenu.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class tChooser {
public:
    // One request as it came: a menu or a file dialog.
    struct Request {
        enum class Kind { menu, dialog };
        Kind kind = Kind::menu;
        OsMenuRequest menu;
        OsFileDialogRequest dialog;
    };

    tChooser();
    ~tChooser();
    tChooser(const tChooser&) = delete;
    tChooser& operator=(const tChooser&) = delete;

    // Menu answers from now on.
    void choose(int32_t index); // the item at this index of the top level
    void choosePath(OsMenuPath path);
    void chooseId(int64_t id);
    void chooseTitle(std::string titles);
    void cancel();
    // Dialog answers from now on: the one chosen path, or cancel.
    void answerDialog(std::string path);
    void cancelDialog();

    // Called with each request before it is answered, outside the chooser's lock: it may look at
    // what else happened by then, or set the answer for this very request.
    void onRequest(std::function<void(const Request&)> callback);

    std::vector<OsMenuRequest> requests() const; // the menus, oldest first
    std::vector<OsFileDialogRequest> dialogs() const;
    std::vector<Request> all() const; // menus and dialogs in the order they came

private:
    struct MenuAnswer {
        enum class By { cancel, path, id, titles };
        By by = By::cancel;
        OsMenuPath path;
        int64_t id = 0;
        std::string titles;
    };

    std::function<void(const Request&)> beforeAnswer(Request request);
    // The path the answer names in these items, or nothing (cancel); under the lock.
    std::optional<OsMenuPath> answerFor(const std::vector<OsMenuItem>& items) const;

    mutable std::mutex lock;
    std::vector<Request> recorded;
    MenuAnswer menuAnswer;
    std::optional<std::string> dialogAnswer;
    std::function<void(const Request&)> callback;
    OsMenuPresenter previousPresenter;
    OsFileDialog previousDialog;
};
