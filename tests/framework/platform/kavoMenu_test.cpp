// Pop-up menus through the scripted chooser: what the menu offers (titles, separators, ticks,
// disabled items, submenus, the point and where it opens), the id a choice returns, and the
// room for items as it grows and shrinks. Submenus are freed once: the sanitizers catch a leak,
// a double delete or a write past the items.
#include "framework/platform/kavoMenu.h"
#include "framework/platform/kavoWnd.h"
#include "platform/os/osView.h"
#include "tests/support/chooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The items as one line: "-" a separator, "*" before a ticked title, "!" before a disabled one,
// a submenu's items in brackets after its title.
std::string describe(const std::vector<OsMenuItem>& items) {
    // Each item after the first is preceded by "|", a ticked and disabled title gets "*!" before
    // it, and a submenu is rendered by recursion, so a submenu holding D and a ticked E reads
    // "Sub[D|*E]".
    std::string text;
    for (const OsMenuItem& item : items) {
        if (!text.empty()) text += "|";
        if (item.separator) {
            text += "-";
            continue;
        }
        text += std::string(item.ticked ? "*" : "") + (item.disabled ? "!" : "") + item.title;
        if (!item.submenu.empty()) text += "[" + describe(item.submenu) + "]";
    }
    return text;
}

// The view is declared first because the window is built from its address. The chooser records
// each request that popup makes and answers with the choice set on it beforehand.
struct tMenuFixture {
    OsMemoryView view;
    kavoWnd window{&view};
    tChooser chooser;

    // Builds a menu, shows it once at (150, 75) and returns what the chooser was offered.
    OsMenuRequest shown(const std::function<void(kavoMenu&)>& build, bool atHighlight = false) {
        // Each call builds a fresh menu with room for 4 and 0 columns, so nothing appended in one
        // call reaches another.
        kavoMenu menu(&window, 4, 0);
        build(menu);
        menu.popup(150, 75, atHighlight);
        // Only the newest request counts. If popup asked nothing, a default request comes back,
        // and its items describe as an empty line.
        const auto requests = chooser.requests();
        return requests.empty() ? OsMenuRequest{} : requests.back();
    }
};

TEST(KavoMenu, OffersWhatWasAppended) {
    struct Case {
        const char* name;
        std::function<void(kavoMenu&)> build;
        const char* items;
    } const cases[] = {
        {"separator on an empty menu is dropped, after an item kept",
         [](kavoMenu& m) {
             // This separator comes before any item and is dropped. The later item flagged 0x10
             // shows as a second separator, so 0x10 marks a separator once an item exists.
             m.appendSeparator();
             m.append(0, 1, "A");
             m.appendSeparator();
             m.append(0x10, 2, "ignored");
         },
         "A|-|-"},
        {"ampersands are removed", [](kavoMenu& m) { m.append(0, 1, "&File"), m.append(0, 2, "A && B"); },
         "File|A  B"},
        {"a first item flagged as separator is an item",
         [](kavoMenu& m) {
             // On the very first item 0x10 is ignored. 0x4 ticks an item and 0x2 disables it,
             // giving "*First|!Off".
             m.append(0x10 | 0x4, 1, "First");
             m.append(0x2, 2, "Off");
         },
         "*First|!Off"},
        {"group breaks every 12th item: one flat menu with separators",
         [](kavoMenu& m) {
             // Items 0, 12 and 24 carry 0x80. The one at 0 adds nothing, and those at 12 and 24
             // each put a separator before the item.
             for (int i = 0; i < 30; ++i)
                 m.append(i % 12 == 0 ? 0x80u : 0u, unsigned(i + 1), std::to_string(i).c_str());
         },
         "0|1|2|3|4|5|6|7|8|9|10|11|-|12|13|14|15|16|17|18|19|20|21|22|23|-|24|25|26|27|28|29"},
        {"0x81 opens a submenu that takes the following items; a second one opens another",
         [](kavoMenu& m) {
             m.append(0, 1, "A"), m.append(0, 2, "B"), m.append(0, 3, "C");
             // 0x81 makes "Sub 1" a submenu and sends D and E into it rather than into the top
             // menu. 0x82 then opens a new submenu that takes F.
             m.append(0x81, 4, "Sub 1");
             m.append(0, 5, "D"), m.append(0x4, 6, "E");
             m.append(0x82, 7, "Sub 2");
             m.append(0, 8, "F");
         },
         "A|B|C|Sub 1[D|*E]|Sub 2[F]"},
        {"two ticked items are both ticked",
         [](kavoMenu& m) { m.append(0, 1, "A"), m.append(0x4, 2, "B"), m.append(0x4, 3, "C"); }, "A|*B|*C"},
        {"check and enable after append show; an attached submenu with nothing in it is disabled",
         [](kavoMenu& m) {
             // Attached submenus are heap-allocated and never deleted here. The parent menu frees
             // them, and the sanitizers would report a leak otherwise.
             auto* sub = new kavoMenu(m.getWindow(), 2, 0);
             sub->append(0, 10, "X");
             m.append(0, *sub, "Sub");
             m.append(0x1, 1, "A");
             m.append(0, *new kavoMenu(m.getWindow(), 0, 0), "Empty");
             // 0x40 with id 0 names no submenu, yet the item still shows disabled.
             m.append(0x40, 0ull, "No submenu");
             // These calls act on items that already exist. A ends up enabled despite its 0x1
             // flag, check reaches X inside the submenu, and disable greys the submenu's own item.
             m.enable(1, true);
             m.check(10, true);
             m.disable(sub);
         },
         "!Sub[*X]|A|!Empty|!No submenu"},
    };
    for (const auto& c : cases) {
        // Each case gets its own fixture, so requests recorded for one case never show in the
        // next.
        tMenuFixture f;
        EXPECT_EQ(describe(f.shown(c.build).items), c.items) << c.name;
    }
}

TEST(KavoMenu, PopupHandsThePointAndTheOwnersViewOnAndReturnsTheIdAsAppended) {
    tMenuFixture f;
    kavoMenu menu(&f.window, 4, 0);
    // An id wider than 32 bits must come back whole from popup.
    const unsigned long long big = 0x123456789abcull;
    menu.append(0, 5, "A");
    // With 0x81 and id 0, Deep and Ticked go into the submenu, which the chooser reaches by the
    // title path "Sub/Deep".
    menu.append(0x81, 0, "Sub");
    menu.append(0, big, "Deep");
    menu.append(0x4, 9, "Ticked");

    // Each answer is set before the popup it serves: a title path, an id, a cancel, then a
    // position.
    f.chooser.chooseTitle("Sub/Deep");
    EXPECT_EQ(menu.popup(150, 75, false), big);
    f.chooser.chooseId(9);
    EXPECT_EQ(menu.popup(150, 75, true), 9u);
    f.chooser.cancel();
    EXPECT_EQ(menu.popup(150, 75, false), 0u);
    f.chooser.choose(1); // the submenu's own item cannot be chosen
    EXPECT_EQ(menu.popup(150, 75, false), 0u);

    const auto requests = f.chooser.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].owner, &f.view);
    EXPECT_DOUBLE_EQ(requests[0].x, 150.0);
    EXPECT_DOUBLE_EQ(requests[0].y, 75.0);
    EXPECT_EQ(requests[0].placement, OsMenuPlacement::belowPoint);
    // The ticked item lies in the submenu: it remembers no position to open at.
    EXPECT_EQ(requests[1].placement, OsMenuPlacement::belowPoint);
    EXPECT_EQ(menu.getHighlight(), -1);
}

TEST(KavoMenu, OpensAtTheFirstHighlightedItemOfItsOwnItems) {
    tMenuFixture f;
    kavoMenu menu(&f.window, 4, 0);
    menu.append(0, 1, "A");
    EXPECT_TRUE(menu.highlight(77)); // an unknown id changes nothing and still answers true
    EXPECT_EQ(menu.getHighlight(), -1);
    menu.append(0x8, 3, "C");
    menu.append(0x4, 4, "D");
    // C, flagged 0x8, and D, flagged 0x4, both show ticked. The highlight is the first of them, at
    // position 1.
    EXPECT_EQ(menu.getHighlight(), 1);
    menu.append(0x81, 0, "Sub");
    menu.append(0, 2, "B");
    menu.highlight(2); // only the submenu holds it: ticked there
    EXPECT_EQ(menu.getHighlight(), 1);

    menu.popup(10, 20, true);
    ASSERT_EQ(f.chooser.requests().size(), 1u);
    const OsMenuRequest request = f.chooser.requests().front();
    // With atHighlight true and a highlight of 1, the request asks for item 1 to sit under the
    // point.
    EXPECT_EQ(request.placement, OsMenuPlacement::itemAtPoint);
    EXPECT_EQ(request.itemAtPoint, 1);
    EXPECT_EQ(describe(request.items), "A|*C|*D|Sub[*B]");
}

TEST(KavoMenu, LookupsByIdAndPosition) {
    tMenuFixture f;
    kavoMenu menu(&f.window, 4, 0);
    menu.append(0, 1, "A");
    menu.append(0, 1, "A again");
    menu.append(0x81, 0, "Sub");
    menu.append(0, 2, "B");

    // id2seq and seq2id count from 1, and 0 means none. Id 1 maps to 1, the first of its two
    // items, and an id held only inside the submenu gives 0.
    EXPECT_EQ(menu.id2seq(1), 1);
    EXPECT_EQ(menu.id2seq(2), 0); // submenus are not searched
    // seq2id(2) is the duplicate's id. Positions 0 and 4 lie outside the three items and give 0.
    EXPECT_EQ(menu.seq2id(2), 1u);
    EXPECT_EQ(menu.seq2id(0), 0u);
    EXPECT_EQ(menu.seq2id(4), 0u);
    int seq = -1;
    // findMenu does descend into the submenu. It returns the menu that holds B and B's position
    // there, counted from 1.
    kavoMenu* holder = menu.findMenu(2, &seq);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder, &menu);
    EXPECT_EQ(seq, 1);
    // The submenu's own item carries the submenu's address as its id.
    EXPECT_EQ(menu.seq2id(3), (unsigned long long)(std::uintptr_t)holder);
    EXPECT_EQ(menu.findMenu(99, &seq), nullptr);
    // A miss returns null and also resets seq to 0.
    EXPECT_EQ(seq, 0);

    EXPECT_FALSE(menu.check(99, true));
    EXPECT_FALSE(menu.enable(99, false));
    EXPECT_FALSE(menu.disable(99));
    EXPECT_TRUE(menu.check(1, true));
    // isChecked counts from 0, unlike id2seq. Position 0 is the first A, which check(1) ticked.
    EXPECT_TRUE(menu.isChecked(0));
    EXPECT_FALSE(menu.isChecked(1)); // the first item with the id
    // disable also accepts the submenu pointer that findMenu returned.
    EXPECT_TRUE(menu.disable(holder));
    EXPECT_FALSE(menu.isEnabled(2));
    // bold and setIcon answer true for a known id, even with null icons.
    EXPECT_TRUE(menu.bold(1));
    EXPECT_TRUE(menu.setIcon(1, nullptr, nullptr));
}

TEST(KavoMenu, NothingToShowItInCancels) {
    OsMemoryView view;
    kavoWnd window(&view);
    kavoWnd noView;
    // The presenter is cleared so the first popup has none. The old one is kept and restored at
    // the end, so later tests still have it.
    const OsMenuPresenter before = osSetMenuPresenter({});
    kavoMenu menu(&window, 1, 0);
    menu.append(0, 1, "A");
    EXPECT_EQ(menu.popup(0, 0, false), 0u); // no presenter
    {
        // Only while the chooser exists does popup reach a presenter. choose(0) picks the first
        // item, whose id is 1.
        tChooser chooser;
        chooser.choose(0);
        EXPECT_EQ(menu.popup(0, 0, false), 1u);
        // A window with no view, and then no window at all, both cancel without asking the
        // chooser, as the single recorded request shows.
        menu.setWindow(&noView);
        EXPECT_EQ(menu.popup(0, 0, false), 0u);
        menu.setWindow(nullptr);
        EXPECT_EQ(menu.popup(0, 0, false), 0u);
        EXPECT_EQ(chooser.requests().size(), 1u) << "nothing is asked without a view";
    }
    osSetMenuPresenter(before);
}

TEST(KavoMenu, RoomForItemsGrowsAndShrinks) {
    struct Case {
        int n, cols, appends;
        int capacity;
    } const cases[] = {
        {4, 2, 0, 6},
        {4, 2, 6, 6},
        {4, 2, 7, 12},
        {4, 0, 5, 8},
        {4, 3, 5, 5},
        {0, 0, 3, 4},
        {0, -1, 3, 4},
        {4, -1, 3, 4},
        {-3, 0, 1, 1},
        {-3, 2, 0, 0},
        {2000000000, 1, 0, 2147483647}, // more than fits: the most there can be
    };
    OsMemoryView view;
    kavoWnd window(&view);
    // Rows show growth by doubling. Room for 4 with no columns reaches 8 on the fifth append, room
    // for 6 reaches 12 on the seventh, and a negative size starts at 0 and gets room for 1 on the
    // first append.
    for (const auto& c : cases) {
        kavoMenu menu(&window, c.n, c.cols);
        for (int i = 0; i < c.appends; ++i)
            menu.append(0, unsigned(i + 1), "x");
        EXPECT_EQ(menu.getCount(), c.appends) << c.n << " " << c.cols << " " << c.appends;
        EXPECT_EQ(menu.getCapacity(), c.capacity) << c.n << " " << c.cols << " " << c.appends;
        // Positions count from 1, so the last item, whose id equals the count, sits at position
        // appends. With no appends, both are 0.
        EXPECT_EQ(menu.seq2id(c.appends), unsigned(c.appends));
    }
}

TEST(KavoMenu, AllocItemsKeepsTheFirstItemsAndFreesTheSubmenusOfTheOthers) {
    tMenuFixture f;
    kavoMenu menu(&f.window, 2, 0);
    menu.append(0, 1, "A");
    // This attached menu stays empty, so it shows disabled later.
    menu.append(0, *new kavoMenu(&f.window, 1, 0), "Attached");
    menu.append(0x4, 2, "B");
    menu.append(0x81, 0, "Group");
    menu.append(0, 3, "C"); // into the group's submenu
    // B, ticked by 0x4, is the highlight at position 2.
    EXPECT_EQ(menu.getHighlight(), 2);

    menu.allocItems(2); // drops "B" and the group's submenu, which was taking the items
    EXPECT_EQ(menu.getCount(), 2);
    EXPECT_EQ(menu.getCapacity(), 2);
    // The highlight pointed at a dropped item, so it resets to -1.
    EXPECT_EQ(menu.getHighlight(), -1);
    menu.append(0, 4, "D"); // to the menu itself, growing it
    EXPECT_EQ(menu.getCapacity(), 4);
    menu.popup(0, 0, false);
    // Attached survives as a kept item and, still empty, still shows disabled.
    EXPECT_EQ(describe(f.chooser.requests().back().items), "A|!Attached|D");

    // A negative count empties the menu and its room, so the next append grows it from 0 to 1.
    menu.allocItems(-5);
    EXPECT_EQ(menu.getCount(), 0);
    EXPECT_EQ(menu.getCapacity(), 0);
    menu.append(0, 5, "E");
    EXPECT_EQ(menu.getCapacity(), 1);
    EXPECT_EQ(menu.seq2id(1), 5u);
}

TEST(KavoMenu, SubmenusAreOwnedAndFreedOnce) {
    OsMemoryView view;
    kavoWnd window(&view);
    auto* menu = new kavoMenu(&window, 1, 0);
    auto* attached = new kavoMenu(&window, 1, 0);
    auto* nested = new kavoMenu(&window, 1, 0);
    nested->append(0, 3, "deep");
    // An id flagged 0x40 is taken as a submenu address, which attaches nested below attached.
    attached->append(0x40, (unsigned long long)(std::uintptr_t)nested, "nested");
    menu->append(0, *attached, "attached");
    menu->append(0x81, 0, "group");
    menu->append(0, 1, "in group");
    // A given submenu that a new group's submenu replaces is the menu's own as well.
    menu->append(0x81, *new kavoMenu(&window, 1, 0), "replaced");
    menu->append(0, 2, "in second group");
    int seq = 0;
    // findMenu searches two levels down to reach deep inside nested.
    EXPECT_EQ(menu->findMenu(3, &seq), nested);
    // Deleting the top menu must free attached, nested and both group submenus, including the
    // replaced one. The sanitizers flag any leak or second delete.
    delete menu;
}

} // namespace
