/*
 * Keeps each menu's items in two parallel vectors, items for flags and ids and native for the
 * shown form, with count and capacity as separate counters. Every append goes through storeItem
 * into current, which is this menu or the submenu the last group break created. A submenu is a
 * heap kavoMenu whose address is stored as the item's id, and its holder deletes it in allocItems.
 * popup builds the nested tree with buildTree, runs osRunMenu and maps the chosen index path back
 * to an id with idAtPath. check and enable find the owning menu through findMenu.
 */
#include "framework/platform/kavoMenu.h"

#include "framework/platform/kavoWnd.h"
#include "platform/os/osView.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Either disabled flag counts; kSubmenuBits are the flags under which an id may be a submenu's
// address.
constexpr unsigned kDisabledBits = kavoMenuDisabled | kavoMenuDisabled2;
constexpr unsigned kSubmenuBits = kavoMenuSubmenu | kavoMenuBreak;

// Room for n items, in 64 bits so that a huge count cannot wrap; nothing below 0.
int roomFor(long long n) {
    // A count of 3000000000 becomes INT_MAX, and a negative count becomes 0.
    return int(std::clamp<long long>(n, 0, INT_MAX));
}

std::string shownTitle(const kavoStr* title) {
    // A null title is shown empty; every '&' goes, so "&Copy" shows as "Copy" and "A&&B" as "AB".
    std::string text = title ? title->c() : "";
    std::erase(text, '&');
    return text;
}

} // namespace

kavoMenu::kavoMenu(kavoWnd* owner, int n, int cols) : owner(owner), cols(std::max(cols, 0)), current(this) {
    // Columns only ask for more room; none (or a count below 1) asks for none.
    const long long room = this->cols > 0 ? (long long)n + n / this->cols : n;
    // n 10 with cols 3 asks for 10 + 10 / 3 = 13; a negative cols was clamped to 0 and asks for
    // just 10.
    capacity = roomFor(room);
}

kavoMenu::~kavoMenu() {
    // allocItems(0) deletes every submenu this menu holds and releases both vectors.
    allocItems(0);
}

kavoWnd* kavoMenu::getWindow() const {
    return owner;
}

void kavoMenu::setWindow(kavoWnd* window) {
    owner = window;
}

void* kavoMenu::getHandle() const {
    // The handle is the address of the native vector; const_cast is needed because the handle is a
    // non-const void*.
    return const_cast<std::vector<OsMenuItem>*>(&native);
}

int kavoMenu::id2seq(unsigned long long id) const {
    // Linear search; the first match wins, and positions are 1-based so that 0 can mean none.
    for (int i = 0; i < count; ++i)
        if (items[std::size_t(i)].id == id) return i + 1;
    return 0;
}

unsigned long long kavoMenu::seq2id(int seq) const {
    if (seq < 1 || seq > count) return 0;
    return items[std::size_t(seq - 1)].id;
}

bool kavoMenu::append(unsigned int flags, const kavoStr* title) {
    return append(flags, 0ull, title);
}

bool kavoMenu::append(unsigned int flags, const kavoStr& title) {
    return append(flags, 0ull, &title);
}

bool kavoMenu::append(unsigned int flags, unsigned long long id, const kavoStr& title) {
    return append(flags, id, &title);
}

bool kavoMenu::append(unsigned int flags, const kavoMenu& submenu, const kavoStr& title) {
    // The submenu's address becomes the id and the submenu flag is added, so submenuAt recognizes
    // it later and this menu deletes it.
    return append(flags | kavoMenuSubmenu, (unsigned long long)(std::uintptr_t)&submenu, &title);
}

bool kavoMenu::appendSeparator() {
    return append(kavoMenuSeparator, 0ull, nullptr);
}

bool kavoMenu::append(unsigned int flags, unsigned long long id, const kavoStr* title) {
    // A break never keeps the separator bit. With a disabled bit, current returns to this menu so
    // that the item opening the new submenu sits at the top level; without one, a separator goes
    // into the current menu and the item becomes a plain one. The disabled bits are cleared in
    // both cases.
    if (flags & kavoMenuBreak) {
        flags &= ~kavoMenuSeparator;
        if (flags & kDisabledBits)
            current = this; // the item opens a new submenu at the top level
        else {
            flags &= ~kavoMenuBreak;
            storeItem(kavoMenuSeparator, 0, nullptr);
        }
        flags &= ~kDisabledBits;
    }
    // storeItem declines only a separator on an empty menu; append reports true regardless.
    if (!storeItem(flags, id, title)) return true;
    // storeItem has just made the new submenu current, and its address is the id stored for the
    // item, so highlighting uses that id.
    if (flags & kavoMenuBreak) id = (unsigned long long)(std::uintptr_t)current;
    // highlight runs on this menu: an id held only by a submenu gets ticked but records no
    // position.
    if (flags & (kavoMenuTicked | kavoMenuHighlighted)) highlight(id);
    return true;
}

// Stores an item in the current menu; false when it was dropped (a separator on an empty menu).
bool kavoMenu::storeItem(unsigned flags, unsigned long long id, const kavoStr* title) {
    // The target is taken before a break changes current, so the break item lands in the old menu
    // while the items that follow go into the new submenu.
    kavoMenu* target = current;
    if (target->count == 0) {
        // A menu never starts with a line: a bare separator is dropped, and the separator bit is
        // cleared from any other first item.
        if (flags == kavoMenuSeparator) return false;
        flags &= ~kavoMenuSeparator;
    }
    // capacity is only a counter; push_back grows the vectors either way.
    if (target->count >= target->capacity) target->grow();

    OsMenuItem shown;
    shown.separator = (flags & kavoMenuSeparator) != 0;
    if (!shown.separator) shown.title = shownTitle(title);
    shown.ticked = (flags & kavoMenuTicked) != 0;
    if (flags & kavoMenuBreak) {
        // A submenu given as well would be replaced by the new one: it is ours, so it goes.
        if ((flags & kavoMenuSubmenu) && id) delete reinterpret_cast<kavoMenu*>(std::uintptr_t(id));
        // The new submenu is sized from this menu's capacity and cols and shares its owner.
        kavoMenu* submenu = new kavoMenu(owner, capacity, cols);
        id = (unsigned long long)(std::uintptr_t)submenu;
        current = submenu;
    } else {
        // An item that carries a submenu is never shown disabled.
        shown.disabled = (flags & kDisabledBits) && !(flags & kavoMenuSubmenu);
    }
    shown.id = int64_t(id);
    target->items.push_back({flags, id});
    target->native.push_back(std::move(shown));
    ++target->count;
    return true;
}

void kavoMenu::grow() {
    // Doubles the room, to at least 1 (0 becomes 1, 5 becomes 10), clamped to INT_MAX; since the
    // new room is at least count, no items are dropped.
    allocItems(roomFor(std::max(1LL, 2LL * capacity)));
}

kavoMenu* kavoMenu::submenuAt(int index) const {
    const Item& item = items[std::size_t(index)];
    // Both a submenu flag and a nonzero id are required before the id is read as an address.
    if (!(item.flags & kSubmenuBits) || !item.id) return nullptr;
    return reinterpret_cast<kavoMenu*>(std::uintptr_t(item.id));
}

bool kavoMenu::check(unsigned long long id, bool on) {
    int seq = 0;
    kavoMenu* holder = findMenu(id, &seq);
    if (!holder) return false;
    // findMenu gives a 1-based position, hence seq - 1.
    holder->native[std::size_t(seq - 1)].ticked = on;
    return true;
}

bool kavoMenu::check(const kavoMenu* submenu, bool on) {
    return check((unsigned long long)(std::uintptr_t)submenu, on);
}

bool kavoMenu::bold(unsigned long long) {
    return true;
}

bool kavoMenu::bold(const kavoMenu*) {
    return true;
}

bool kavoMenu::highlight(unsigned long long id) {
    // Only the first call sets the position; an id not found here gives 0 - 1 = -1, which leaves
    // it unset.
    if (highlighted < 0) highlighted = id2seq(id) - 1;
    check(id, true);
    return true;
}

bool kavoMenu::highlight(const kavoMenu* submenu) {
    return highlight((unsigned long long)(std::uintptr_t)submenu);
}

bool kavoMenu::enable(unsigned long long id, bool on) {
    int seq = 0;
    kavoMenu* holder = findMenu(id, &seq);
    if (!holder) return false;
    holder->native[std::size_t(seq - 1)].disabled = !on;
    return true;
}

bool kavoMenu::enable(const kavoMenu* submenu, bool on) {
    return enable((unsigned long long)(std::uintptr_t)submenu, on);
}

bool kavoMenu::disable(unsigned long long id) {
    return enable(id, false);
}

bool kavoMenu::disable(const kavoMenu* submenu) {
    return enable(submenu, false);
}

bool kavoMenu::setIcon(void*, void*) {
    return true;
}

bool kavoMenu::setIcon(unsigned long long, void*, void*) {
    return true;
}

bool kavoMenu::setIcon(const kavoMenu*, void*, void*) {
    return true;
}

std::vector<OsMenuItem> kavoMenu::buildTree() const {
    // Working on a copy leaves the stored item list, which getHandle exposes, without nested
    // submenus.
    std::vector<OsMenuItem> tree = native;
    for (int i = 0; i < count; ++i) {
        OsMenuItem& item = tree[std::size_t(i)];
        if (kavoMenu* submenu = submenuAt(i))
            item.submenu = submenu->buildTree();
        else if (!(items[std::size_t(i)].flags & kSubmenuBits))
            continue;
        // An item meant to open a submenu that holds nothing cannot be chosen: its id would be
        // the submenu's address, not an id the caller appended.
        if (item.submenu.empty()) item.disabled = true;
    }
    return tree;
}

unsigned long long kavoMenu::idAtPath(const OsMenuPath& path) const {
    const kavoMenu* menu = this;
    // Each index picks an item at one level, and the last one yields that item's id. Path {2, 0}
    // gives item 0 of item 2's submenu. An index out of range, or descent through an item without
    // a submenu, gives 0.
    for (std::size_t depth = 0; menu && depth < path.size(); ++depth) {
        const int index = path[depth];
        if (index < 0 || index >= menu->count) return 0;
        if (depth + 1 == path.size()) return menu->items[std::size_t(index)].id;
        menu = menu->submenuAt(index);
    }
    return 0;
}

unsigned long long kavoMenu::popup(int x, int y, bool atHighlight) {
    // Later appends go to this menu again, not to a submenu opened by a break.
    current = this;
    auto* view = owner ? static_cast<OsView*>(owner->getHandle()) : nullptr;
    if (!view) return 0;
    OsMenuRequest request;
    request.items = buildTree();
    request.owner = view;
    // The caller's point is already in the view's own pixels.
    request.x = x;
    request.y = y;
    // The remembered position is used only while it still names an item.
    if (atHighlight && highlighted >= 0 && highlighted < count) {
        request.placement = OsMenuPlacement::itemAtPoint;
        request.itemAtPoint = highlighted;
    }
    const std::optional<OsMenuPath> chosen = osRunMenu(request);
    // No path means the user cancelled, which maps to 0.
    return chosen ? idAtPath(*chosen) : 0;
}

void kavoMenu::allocItems(int n) {
    // Visits only the items being dropped, from position n (at least 0) on.
    for (int i = std::max(n, 0); i < count; ++i) {
        kavoMenu* submenu = submenuAt(i);
        if (!submenu) continue;
        // New items must not go to a submenu that is gone.
        if (submenu == current) current = this;
        delete submenu;
        items[std::size_t(i)].id = 0;
    }
    if (n < 1) {
        items.clear();
        native.clear();
        items.shrink_to_fit();
        native.shrink_to_fit();
        count = capacity = 0;
    } else {
        // Never adds items; capacity becomes n even when it is below the previous room.
        count = std::min(count, n);
        items.resize(std::size_t(count));
        native.resize(std::size_t(count));
        capacity = n;
    }
    // A remembered position past the kept items is forgotten.
    if (highlighted >= count) highlighted = -1;
}

kavoMenu* kavoMenu::findMenu(unsigned long long id, int* seq) {
    // This menu's own items are searched before any submenu, then the submenus depth first in item
    // order.
    if (const int found = id2seq(id)) {
        if (seq) *seq = found;
        return this;
    }
    for (int i = 0; i < count; ++i)
        if (kavoMenu* submenu = submenuAt(i))
            if (kavoMenu* holder = submenu->findMenu(id, seq)) return holder;
    if (seq) *seq = 0;
    return nullptr;
}

bool kavoMenu::isChecked(int index) const {
    // Bounds-checked and 0-based, unlike id2seq.
    return index >= 0 && index < count && native[std::size_t(index)].ticked;
}

bool kavoMenu::isEnabled(int index) const {
    return index >= 0 && index < count && !native[std::size_t(index)].disabled;
}
