// The kit's file chooser: the folder's path (editable) with Up and Home beside it, a list of the
// folder's folders and then its files (hidden ones left out) filtered by the chosen type, with a
// scroll bar when they overflow, the types with "All files" to cycle through, a name field when
// saving, and the confirm and "Cancel" buttons. Tab moves the focus between the fields, the list
// and the buttons; in the list the arrows, Page Up and Page Down move, Backspace goes to the
// parent folder, typing selects the first name that starts with what was typed, Return or a
// double click opens a folder or chooses a file. The Folder and Name fields edit as every text
// field of the kit (kitTextField.h) and select their whole text when they take the focus; a file
// chosen in the list fills the Name field selected, so that typing replaces it. Return in the
// Folder field enters the folder, or says under the field that it cannot be read. Saving goes
// only into the folder shown, attaches the type's extension to a name that does not end in it,
// and asks before replacing an existing file. A folder that cannot be read (gone meanwhile) shows
// an empty list and says so; a file that went is not chosen.
#pragma once

#include "platform/gui/kitDialog.h"
#include "platform/gui/kitTextField.h"
#include "platform/os/osAlert.h"
#include "platform/os/osFileDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CFontDesc;

class KitFileChooser final : public KitDialog {
public:
    enum class Focus { path, list, name, type, confirm, cancel };
    struct Entry {
        std::string name;
        bool folder = false;
    };
    // `ask` shows the question before a file is replaced (osRunAlert when empty).
    explicit KitFileChooser(const OsFileDialogRequest& request,
                            std::function<int(const OsAlertRequest&)> ask = nullptr);
    ~KitFileChooser() override;
    KitFileChooser(const KitFileChooser&) = delete;
    KitFileChooser& operator=(const KitFileChooser&) = delete;

    CPoint size() const override;
    void draw(CDrawContext& context) override;
    void onKey(const VstKeyCode& key) override;
    void onText(const std::string& text) override;
    void onPress(const CPoint& where, int clicks) override;
    void onRelease(const CPoint& where) override;
    void onDrag(const CPoint& where) override;
    void onWheel(const CPoint& where, int lines) override;
    void cancel() override;
    bool finished() const override { return done; }

    // The chosen path when confirmed; empty when cancelled.
    const std::string& chosen() const { return result; }
    const std::string& folder() const { return current; }
    const std::vector<Entry>& entries() const { return listed; }
    int selected() const { return selection; }
    bool folderUnreadable() const { return unreadable; }
    const std::string& name() const { return nameField.text(); }
    const std::string& path() const { return pathField.text(); }
    // What the line under the Folder field says; empty when all is well.
    const std::string& notice() const { return noticeText; }
    Focus focus() const { return focused; }
    // The type shown: an index of the request's types, or their count for all files.
    std::size_t type() const { return typeIndex; }
    // Where the parts are, for clicks.
    CRect upButton() const;
    CRect homeButton() const;
    CRect typeButton() const;
    CRect confirmButton() const;
    CRect cancelButton() const;
    CRect rowRect(int entry) const;
    CRect pathBox() const;
    CRect nameBox() const;
    // The list's scroll bar; empty while every row fits.
    CRect scrollBar() const;
    // Its thumb: where the rows in sight lie among all of them.
    CRect scrollThumb() const;
    // The first row in sight.
    int firstShown() const { return scrollTop; }

    // Lists the folder again (as when it was entered).
    void reload();

private:
    void enter(const std::string& folder);
    void goUp();
    void activate(int entry);
    void confirm();
    bool finishWith(const std::string& path);
    // With `fillName` a file selected fills the Name field when saving.
    void select(int entry, bool fillName = true);
    void nextType();
    void typeAhead(const std::string& text);
    void focusOn(Focus part);
    // The field with the focus, or null.
    KitTextField* focusedField();
    // Enters the folder the Folder field names; false (and says so) when it is no readable folder.
    bool enterTyped();
    bool matchesType(const std::string& name) const;
    int visibleRows() const;
    void scrollTo(int top);

    OsFileDialogRequest request;
    std::function<int(const OsAlertRequest&)> ask;
    bool saving;
    std::string current;
    KitTextField pathField;
    KitTextField nameField;
    std::string noticeText;
    std::string typed;
    std::vector<Entry> listed;
    int selection = -1;
    int scrollTop = 0;
    std::size_t typeIndex = 0;
    bool unreadable = false;
    Focus focused = Focus::list;
    int pressedButton = -1;
    // What a drag moves: the field pressed in, or the scroll bar's thumb (grabbed this far below
    // its top).
    KitTextField* dragField = nullptr;
    bool draggingThumb = false;
    double thumbGrab = 0;
    bool done = false;
    std::string result;
    CFontDesc* font;
    CFontDesc* boldFont;
};

// Shows the request in the kit's chooser on X11 (x11RunDialog); false when cancelled or when no
// window could be shown.
bool runKitFileDialog(const OsFileDialogRequest& request, std::vector<std::string>* chosen);

} // namespace VSTGUI
