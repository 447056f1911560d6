// kavoMenu: a pop-up menu built item by item, shown at a point of a window and answered with the
// id of the chosen item, or 0 when the user cancels.
//
// Every item carries 32-bit flags and a 64-bit id (kavoMenuFlag... below). The flags, ids, ticks
// and enabled states live here; `popup` builds the platform's item tree from them
// (platform/os/osMenu.h), so a `check` or `enable` after `append` shows in the menu. Menus are
// built, shown and deleted on the user-interface thread; `popup` waits there until the user
// answers.
//
//     kavoMenu* menu = new kavoMenu(window, 3, 0);
//     menu->append(0, 1, "&Copy");          // shown as "Copy"
//     menu->append(kavoMenuTicked, 2, "Paste");
//     const unsigned long long id = menu->popup(x, y, true);  // 0: cancelled
//     delete menu;
#pragma once

#include "framework/core/kavoStr.h"
#include "platform/os/osMenu.h"

#include <cstdint>
#include <vector>

class kavoWnd;

// Shown disabled (unless the item carries a submenu); with kavoMenuBreak: opens a new submenu.
inline constexpr unsigned kavoMenuDisabled = 0x1;
inline constexpr unsigned kavoMenuDisabled2 = 0x2;
// Ticked; `append` also highlights it.
inline constexpr unsigned kavoMenuTicked = 0x4;
// `append` highlights the item (which ticks it).
inline constexpr unsigned kavoMenuHighlighted = 0x8;
// A separator line; the title is ignored.
inline constexpr unsigned kavoMenuSeparator = 0x10;
// The id is the address of a kavoMenu on the heap that becomes the item's submenu; the menu then
// owns it.
inline constexpr unsigned kavoMenuSubmenu = 0x40;
// A group break: a separator line before the item; with a disabled bit, the item opens a new
// submenu that takes the following items.
inline constexpr unsigned kavoMenuBreak = 0x80;

class kavoMenu {
public:
    // An empty menu for about n items, in the owner's window (not owned): room for n + n / cols
    // items when cols is above 0, else for n.
    kavoMenu(kavoWnd* owner, int n, int cols);
    // Deletes the submenus it owns.
    virtual ~kavoMenu();

    kavoMenu(const kavoMenu&) = delete;
    kavoMenu& operator=(const kavoMenu&) = delete;

    virtual kavoWnd* getWindow() const;
    virtual void setWindow(kavoWnd* window);
    // The native menu: the platform's item list of this menu's own items (submenus not filled in
    // until `popup`).
    virtual void* getHandle() const;
    // The 1-based position of the first item of this menu with the id, 0 when none; the id at a
    // 1-based position, 0 outside the items. Neither looks into submenus.
    virtual int id2seq(unsigned long long id) const;
    virtual unsigned long long seq2id(int seq) const;

    // Appends an item to the current menu (this one, or the submenu a group break opened last).
    // Every "&" of the title is removed. All forms return true.
    virtual bool append(unsigned int flags, const kavoStr* title);
    virtual bool append(unsigned int flags, const kavoStr& title);
    virtual bool append(unsigned int flags, unsigned long long id, const kavoStr* title);
    virtual bool append(unsigned int flags, unsigned long long id, const kavoStr& title);
    // Attaches the submenu (created on the heap; this menu takes it over).
    virtual bool append(unsigned int flags, const kavoMenu& submenu, const kavoStr& title);
    // A separator line; dropped on an empty menu.
    virtual bool appendSeparator();

    // Tick, enable and disable the item with the id, in this menu or any submenu below it (this
    // menu first, then the submenus in item order); false when no item carries the id. The
    // kavoMenu* forms address the item that holds that submenu.
    virtual bool check(unsigned long long id, bool on);
    virtual bool check(const kavoMenu* submenu, bool on);
    virtual bool bold(unsigned long long id); // nothing to do on this platform
    virtual bool bold(const kavoMenu* submenu);
    // Remembers the item's position in this menu to open the menu at (only the first such call
    // counts; an id only a submenu holds remembers none) and ticks it. Returns true.
    virtual bool highlight(unsigned long long id);
    virtual bool highlight(const kavoMenu* submenu);
    virtual bool enable(unsigned long long id, bool on);
    virtual bool enable(const kavoMenu* submenu, bool on);
    virtual bool disable(unsigned long long id);
    virtual bool disable(const kavoMenu* submenu);
    virtual bool setIcon(void* icon, void* selectedIcon); // nothing to do on this platform
    virtual bool setIcon(unsigned long long id, void* icon, void* selectedIcon);
    virtual bool setIcon(const kavoMenu* submenu, void* icon, void* selectedIcon);

    // Shows the menu at (x, y) of the owner's view, in that view's own pixels (zoom applied), and
    // waits. Returns the id of the chosen item at any depth, exactly as appended, or 0 when the
    // user cancelled or the menu cannot be shown (no owner, no view, nothing that shows menus).
    // With atHighlight and a remembered position the menu opens with that item at the point;
    // otherwise its top left lies 5 pixels below the point.
    virtual unsigned long long popup(int x, int y, bool atHighlight);

    // Sets the room for n items, keeping the first n; the submenus of the items dropped are
    // deleted. Below 1 the menu holds nothing and has no room.
    virtual void allocItems(int n);
    // The menu that holds the id (this one first, then the submenus in item order, depth first)
    // and the id's 1-based position there in *seq; null and 0 when none holds it. seq may be null.
    virtual kavoMenu* findMenu(unsigned long long id, int* seq);

    // What the menu holds: items appended so far, room for items, the position to open at (-1:
    // none) and whether the item at a 0-based position is ticked or enabled.
    int getCount() const { return count; }
    int getCapacity() const { return capacity; }
    int getHighlight() const { return highlighted; }
    bool isChecked(int index) const;
    bool isEnabled(int index) const;

private:
    struct Item {
        unsigned flags = 0;
        unsigned long long id = 0;
    };

    // The submenu an item holds (0x40 or 0x80 with an id), or null.
    kavoMenu* submenuAt(int index) const;
    bool storeItem(unsigned flags, unsigned long long id, const kavoStr* title);
    void grow();
    std::vector<OsMenuItem> buildTree() const;
    unsigned long long idAtPath(const OsMenuPath& path) const;

    kavoWnd* owner;
    int count = 0;
    int capacity = 0;
    int cols;
    int highlighted = -1;
    // The first `count` entries are the items; `native` holds their shown form, one per item.
    std::vector<Item> items;
    std::vector<OsMenuItem> native;
    kavoMenu* current;
};
