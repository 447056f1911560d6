/*
 * Exercises the project's container templates: a growable array that reallocates by copying, a
 * sortable variant, a string array with natural-order sort and search, a doubly linked list of
 * key/value string pairs, and the pair itself. Small helpers turn a container into a std::vector
 * or a line of text, so one assertion compares whole contents and order. Each test or table case
 * builds its own containers, so no case depends on state left by another. The list helper also
 * walks the links both ways, so every list check doubles as a link check.
 */
#include "framework/core/ferolArray.h"
#include "framework/core/ferolArrayString.h"
#include "framework/core/ferolList.h"
#include "framework/core/ferolPair.h"
#include "framework/core/kavoStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// std::string owns heap memory, so the sanitizer build sees any element that a reallocation
// loses, frees twice or reads after freeing.
using StringArray = ferolArray<std::string>;

// The long suffix keeps each string past the library's inline short-string storage, so every
// element really owns heap memory.
std::string name(int i) {
    return "element " + std::to_string(i) + " with room beyond any short-string buffer";
}

// Copies the elements in index order through getItem, so a test compares content and order in one
// assertion.
std::vector<std::string> contents(StringArray const& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.len(); ++i)
        out.push_back(*array.getItem(i));
    return out;
}

// Builds the expected run name(first) up to name(first + count - 1); names(7, 1), for example, is
// just name(7).
std::vector<std::string> names(int first, int count) {
    std::vector<std::string> out;
    for (int i = first; i < first + count; ++i)
        out.push_back(name(i));
    return out;
}

// A record that compares only through its own == and >, as the editor's control records do.
struct Tagged {
    int tag = -1;
    bool operator==(Tagged const& other) const { return tag == other.tag; }
    bool operator>(Tagged const& other) const { return tag > other.tag; }
};

// A plain record without comparisons that owns an array of pointers, as the XY pad's legends do.
struct Legend {
    ferolArray<int*> labels;
    int colour = 0;
};

// Capacity doubles only when an add finds the array full: from empty it goes 1, 2, 4, 4, 8 over
// five adds, and from alloc(3) it stays 3 until the fourth add, then 6, then 12 at the seventh.
// Checking the contents after every add shows that each reallocation keeps the earlier elements.
TEST(FerolArray, CapacityDoublesFromOneOrFromAnAllocatedSizeAndKeepsElements) {
    struct Case {
        char const* what;
        int allocFirst;              // 0: start from an empty array
        std::vector<int> capacities; // after each addItem
    };
    Case const cases[] = {
        {"from empty", 0, {1, 2, 4, 4, 8}},
        {"from alloc(3)", 3, {3, 3, 3, 6, 6, 6, 12}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        StringArray array;
        // An alloc before any add sets the starting capacity that the doublings then build on.
        if (c.allocFirst) array.alloc(c.allocFirst);
        for (std::size_t i = 0; i < c.capacities.size(); ++i) {
            array.addItem(name(static_cast<int>(i)));
            EXPECT_EQ(array.maxLen(), c.capacities[i]) << "after add " << i + 1;
            EXPECT_EQ(contents(array), names(0, static_cast<int>(i) + 1));
        }
    }
}

// Five adds leave capacity 8 (1, 2, 4, 8). Every variant below starts as a copy of that same
// array, so each operation is checked on its own, and the last check shows that none of them
// touched the original.
TEST(FerolArray, FitClearRemoveAllAndShrinkingAlloc) {
    StringArray array;
    for (int i = 0; i < 5; ++i)
        array.addItem(name(i));
    ASSERT_EQ(array.maxLen(), 8);

    StringArray fitted(array);
    fitted.fit();
    EXPECT_EQ(fitted.maxLen(), 5);
    EXPECT_EQ(contents(fitted), names(0, 5));

    StringArray cleared(array);
    cleared.clear();
    cleared.addItem(name(7));
    EXPECT_EQ(cleared.maxLen(), 8) << "clear keeps the storage";
    EXPECT_EQ(contents(cleared), names(7, 1));

    StringArray emptied(array);
    emptied.removeAll();
    EXPECT_EQ(emptied.maxLen(), 0);
    emptied.addItem(name(7));
    EXPECT_EQ(emptied.maxLen(), 1) << "removeAll starts again from nothing";

    StringArray shrunk(array);
    // An alloc below the current length truncates: length and capacity both become 2, and the
    // first two elements stay.
    shrunk.alloc(2);
    EXPECT_EQ(shrunk.len(), 2);
    EXPECT_EQ(shrunk.maxLen(), 2);
    EXPECT_EQ(contents(shrunk), names(0, 2));

    EXPECT_EQ(contents(array), names(0, 5)) << "the copies are deep";
}

// The target starts with capacity 1 and one element; after assignment it has the source's capacity
// 6, not a capacity fitted to the 3 elements.
TEST(FerolArray, AssignmentTakesTheOtherCapacityAndSelfAssignmentKeepsEverything) {
    StringArray array;
    array.alloc(6);
    for (int i = 0; i < 3; ++i)
        array.addItem(name(i));

    StringArray copy;
    copy.addItem(name(9));
    copy = array;
    EXPECT_EQ(copy.maxLen(), 6);
    EXPECT_EQ(contents(copy), names(0, 3));

    // Assigning through a reference to itself must leave both the capacity and the elements
    // unchanged.
    StringArray& self = array;
    array = self;
    EXPECT_EQ(array.maxLen(), 6);
    EXPECT_EQ(contents(array), names(0, 3));
}

// Two adds fill capacity 2, which the assert confirms, so the third add must reallocate while its
// argument still refers into the old storage.
TEST(FerolArray, AddingItsOwnElementsSurvivesTheReallocation) {
    StringArray array;
    array.addItem(name(0));
    array.addItem(name(1));
    ASSERT_EQ(array.len(), array.maxLen());
    array.addItem(*array.getItem(0)); // must be copied before the old storage goes
    EXPECT_EQ(contents(array), (std::vector<std::string>{name(0), name(1), name(0)}));

    // Merging with itself must copy the three elements present at the call only once: the length
    // becomes 6, and index 5 repeats index 2, which is name(0).
    array.merge(array);
    EXPECT_EQ(array.len(), 6) << "merging into itself doubles once";
    EXPECT_EQ(*array.getItem(5), name(0));
}

// On a fresh array of pointers, addItems(3) gives three slots that each read as nullptr.
TEST(FerolArray, AddItemsGivesNullSlotsInFreshPointerStorage) {
    ferolArray<int*> pointers;
    pointers.addItems(3);
    ASSERT_EQ(pointers.len(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*pointers.getItem(i), nullptr);
}

// Five legends sit in capacity 8; alloc(3) reallocates to three, and each kept legend must still
// carry its colour and both label pointers, so its inner array survived the copy.
TEST(FerolArray, RecordsOwningArraysAreCopiedDeeplyOnReallocation) {
    int a = 1, b = 2;
    ferolArray<Legend> legends;
    for (int i = 0; i < 5; ++i) {
        Legend legend;
        legend.labels.addItem(&a);
        legend.labels.addItem(&b);
        legend.colour = i;
        legends.addItem(legend);
    }
    legends.alloc(3);
    ASSERT_EQ(legends.len(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(legends.getItem(i)->colour, i);
        ASSERT_EQ(legends.getItem(i)->labels.len(), 2);
        EXPECT_EQ(*legends.getItem(i)->labels.getItem(1), &b);
    }
}

// Tagged offers only == and >. sort(false) gives 30, 20, 10, 10 and sort(true) gives 10, 10, 20,
// 30. On that ascending order bsearch finds 20 at index 2 and returns -1 for the absent 15, and
// find from index 1 returns 1, the second 10.
TEST(FerolSortableArray, RecordsWithOnlyEqualityAndGreaterSortAndSearch) {
    ferolSortableArray<Tagged> records;
    for (int tag : {30, 10, 20, 10})
        records.addItem(Tagged{tag});

    records.sort(false);
    std::vector<int> tags;
    for (int i = 0; i < records.len(); ++i)
        tags.push_back(records.getItem(i)->tag);
    EXPECT_EQ(tags, (std::vector<int>{30, 20, 10, 10}));

    records.sort(true);
    tags.clear();
    for (int i = 0; i < records.len(); ++i)
        tags.push_back(records.getItem(i)->tag);
    EXPECT_EQ(tags, (std::vector<int>{10, 10, 20, 30}));

    EXPECT_EQ(records.bsearch(Tagged{20}), 2);
    EXPECT_EQ(records.bsearch(Tagged{15}), -1);
    EXPECT_EQ(records.find(Tagged{10}, 1), 1);
}

// Adds the texts in the given order without sorting, so cases that search must list their names
// already in natural order.
ferolArrayString strings(std::vector<char const*> const& texts) {
    ferolArrayString array;
    for (char const* text : texts)
        array.addItem(kavoStr(text));
    return array;
}

std::vector<std::string> texts(ferolArrayString const& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.len(); ++i)
        out.emplace_back(array.getItem(i)->c());
    return out;
}

// Natural order compares digit runs by value, so file2 comes before file10. The closest cases show
// the rule: a probe above every element gives the last index, a probe below every element gives 0,
// a5 between a2 and a10 gives 2 (the next larger element), and an equal element gives its own
// index.
TEST(FerolArrayString, SearchesInNaturalOrder) {
    enum Op { Bsearch, Closest, FindFromEnd };
    struct Case {
        char const* what;
        std::vector<char const*> sorted;
        Op op;
        char const* probe;
        int expected;
    };
    Case const cases[] = {
        {"bsearch on empty", {}, Bsearch, "file1", -1},
        {"bsearch finds file10 after file2", {"file2", "file10"}, Bsearch, "file10", 1},
        {"bsearch of an absent name", {"file1", "file2", "file10"}, Bsearch, "file3", -1},
        {"closest on empty", {}, Closest, "file1", -1},
        {"closest above every element is the last index", {"a1", "a2", "a10"}, Closest, "a99", 2},
        {"closest below every element", {"a1", "a2", "a10"}, Closest, "a0", 0},
        {"closest between two elements", {"a1", "a2", "a10", "a20"}, Closest, "a5", 2},
        {"closest of an equal element", {"a1", "a2", "a10", "a20"}, Closest, "a10", 2},
        {"find from the length", {"a", "b"}, FindFromEnd, "b", -1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ferolArrayString array = strings(c.sorted);
        kavoStr const probe(c.probe);
        switch (c.op) {
        case Bsearch:
            EXPECT_EQ(array.bsearch(probe), c.expected);
            break;
        case Closest:
            EXPECT_EQ(array.bsearchClosest(probe), c.expected);
            break;
        case FindFromEnd:
            // Starting at len() begins past the last element, so the result is -1 even though "b"
            // is present.
            EXPECT_EQ(array.find(probe, array.len()), c.expected);
            break;
        }
    }
}

// Equality goes element by element and is case-sensitive, so "b" and "B" differ, and arrays of
// different lengths are never equal. find("a", 1) skips index 0 and returns 2.
TEST(FerolArrayString, EqualityAndLinearSearch) {
    EXPECT_TRUE(strings({}).isEqual(strings({})));
    EXPECT_FALSE(strings({"a"}).isEqual(strings({"a", "b"})));
    EXPECT_FALSE(strings({"a", "b"}) == strings({"a", "B"}));
    EXPECT_TRUE(strings({"x1", "x2"}) == strings({"x1", "x2"}));
    EXPECT_EQ(strings({"a", "b", "a"}).find(kavoStr("a"), 1), 2);
}

// Ascending order puts file1, file2, file10; descending gives the exact reverse.
TEST(FerolArrayString, SortsInNaturalOrderBothWays) {
    ferolArrayString array = strings({"file10", "file2", "file1"});
    array.sort(true);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"file1", "file2", "file10"}));
    array.sort(false);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"file10", "file2", "file1"}));
}

// Names users choose need not form a strict weak ordering under natural order (digit runs are
// read as floating-point numbers); sorting them must still stay inside the array.
TEST(FerolArrayString, SortingAwkwardNamesKeepsEveryName) {
    std::vector<std::string> input = {"1e3",
                                      "1000",
                                      "012",
                                      "12",
                                      "1",
                                      "1.0",
                                      "1e999",
                                      "",
                                      "1.",
                                      "1e",
                                      ".5",
                                      "0x10",
                                      "9"
                                      "\xC3\xA9",
                                      "\xC3\xA9t\xC3\xA9",
                                      "\xE6\x97\xA5\xE6\x9C\xAC",
                                      "\xF0\x9F\x8E\xB9",
                                      "a1e3b",
                                      "a1000b",
                                      "a1.5.2",
                                      "a1.25",
                                      "-1",
                                      "1-"};
    // A fixed seed makes the 300 random names, each 0 to 7 characters from the alphabet, the same
    // on every run.
    std::mt19937 random(20240305);
    char const alphabet[] = "0123456789.e-a";
    for (int i = 0; i < 300; ++i) {
        std::string name;
        int const length = static_cast<int>(random() % 8);
        for (int k = 0; k < length; ++k)
            name += alphabet[random() % (sizeof alphabet - 1)];
        input.push_back(name);
    }
    // Both sides are sorted plainly before comparing, so only the set of names is checked, not the
    // natural order: no name may be lost, duplicated or replaced.
    std::vector<std::string> expected = input;
    std::sort(expected.begin(), expected.end());

    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        ferolArrayString array;
        for (auto const& name : input)
            array.addItem(kavoStr(name.c_str()));
        array.sort(ascending);
        std::vector<std::string> sorted = texts(array);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected);
    }
}

using PairList = ferolList<ferolPairString>;
using PairNode = ferolListNode<ferolPairString>;

// Builds a pair from the two texts; pairs compare by key alone, as the last test shows.
ferolPairString pair(char const* key, char const* value) {
    kavoStr const k(key);
    kavoStr const v(value);
    return ferolPairString(&k, &v);
}

// "key=value" of every node from the head; the walk back from the tail must agree, or a link or
// the tail is wrong.
std::string describe(PairList const& list) {
    // The forward walk follows next from head and the backward walk follows prev from tail and is
    // then reversed. A mismatch is recorded as a failure, but the text of the forward walk is
    // still returned.
    std::vector<std::string> forward;
    for (PairNode* node = list.head; node; node = node->next)
        forward.push_back(std::string(node->item.key.c()) + "=" + node->item.value.c());
    std::vector<std::string> backward;
    for (PairNode* node = list.tail; node; node = node->prev)
        backward.push_back(std::string(node->item.key.c()) + "=" + node->item.value.c());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward) << "links disagree";
    std::string text;
    for (auto const& entry : forward)
        text += (text.empty() ? "" : " ") + entry;
    return text;
}

// Appends in the given order, so the list keeps exactly the order of the entries.
PairList list(std::vector<std::pair<char const*, char const*>> const& entries) {
    PairList out;
    for (auto const& [key, value] : entries)
        out.append(pair(key, value));
    return out;
}

// insert keeps keys in order and places a new item after every existing equal key, so the three b
// values keep their insertion order 1, 4, 6.
TEST(FerolList, SortedInsertionGoesAfterEqualKeys) {
    PairList sorted;
    for (auto [key, value] :
         {std::pair{"b", "1"}, {"c", "2"}, {"a", "3"}, {"b", "4"}, {"d", "5"}, {"b", "6"}})
        sorted.insert(pair(key, value));
    EXPECT_EQ(describe(sorted), "a=3 b=1 b=4 b=6 c=2 d=5");
    EXPECT_EQ(sorted.len(), 6);
}

TEST(FerolList, InsertAfterAMatchingKey) {
    struct Case {
        char const* what;
        char const* at;
        char const* expected;
        bool inserted;
    };
    Case const cases[] = {
        {"after a middle node", "b", "a=1 b=2 x=9 c=3 z=0", true},
        {"after the tail, which moves", "c", "a=1 b=2 c=3 x=9 z=0", true},
        {"no matching key", "q", "a=1 b=2 c=3 z=0", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        PairList entries = list({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        // The position node is matched by key only, so its value is ignored. When no key matches,
        // insert returns nullptr and leaves the list as it was. Appending z afterwards shows
        // whether the tail was moved: after an insert behind c, z must follow x.
        PairNode const at(pair(c.at, "whatever"));
        EXPECT_EQ(entries.insert(at, pair("x", "9")) != nullptr, c.inserted);
        entries.append(pair("z", "0"));
        EXPECT_EQ(describe(entries), c.expected);
    }

    // An empty list has no key to match, yet insert still adds the item.
    PairList empty;
    empty.insert(PairNode(pair("q", "")), pair("x", "9"));
    EXPECT_EQ(describe(empty), "x=9") << "an empty list takes the item";
}

TEST(FerolList, RemovingNodesKeepsHeadAndTail) {
    struct Case {
        char const* what;
        int index;            // node to remove
        char const* expected; // after appending z=0
    };
    Case const cases[] = {
        {"the head", 0, "b=2 c=3 z=0"},
        {"a middle node", 1, "a=1 c=3 z=0"},
        {"the tail", 2, "a=1 b=2 z=0"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        PairList entries = list({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        // remove returns the node that followed the removed one, so that node is taken first.
        // Appending z afterwards catches a head or tail left pointing at the removed node.
        PairNode* const following = entries.getNode(c.index)->next;
        EXPECT_EQ(entries.remove(entries.getNode(c.index)), following);
        entries.append(pair("z", "0"));
        EXPECT_EQ(describe(entries), c.expected);
    }

    // Removing the only node must clear head, tail and length, so a later append starts the list
    // afresh.
    PairList one = list({{"a", "1"}});
    one.removeTail();
    EXPECT_EQ(one.head, nullptr);
    EXPECT_EQ(one.tail, nullptr);
    EXPECT_EQ(one.len(), 0);
    one.append(pair("b", "2"));
    EXPECT_EQ(describe(one), "b=2");
}

// + builds a new list and leaves both operands unchanged. += with itself appends one copy of the
// original two entries. find matches ("b", "other") by key and returns the node whose value is 2.
// getNode(-1) returns the head, and getNode(4) on the four-node list returns nullptr.
TEST(FerolList, CopiesJoinsAndSelfAssignment) {
    PairList left = list({{"a", "1"}, {"b", "2"}});
    PairList const right = list({{"c", "3"}});

    PairList const joined = left + right;
    EXPECT_EQ(describe(joined), "a=1 b=2 c=3");
    EXPECT_EQ(describe(left), "a=1 b=2");
    EXPECT_EQ(describe(right), "c=3");

    PairList& self = left;
    left = self;
    EXPECT_EQ(describe(left), "a=1 b=2");

    left += left;
    EXPECT_EQ(describe(left), "a=1 b=2 a=1 b=2") << "appending a list to itself copies it once";

    EXPECT_STREQ(left.find(pair("b", "other"))->item.value.c(), "2");
    EXPECT_EQ(left.find(pair("x", "")), nullptr);
    EXPECT_EQ(left.getNode(-1), left.head);
    EXPECT_EQ(left.getNode(4), nullptr);
}

// == and != look only at keys, < orders keys naturally so k9 comes before k10, and toString joins
// key and value with ", ".
TEST(FerolPairString, ComparesByKeyAndPrintsBoth) {
    EXPECT_TRUE(pair("k", "one") == pair("k", "two"));
    EXPECT_TRUE(pair("k9", "") < pair("k10", ""));
    EXPECT_FALSE(pair("k", "") != pair("k", "x"));
    EXPECT_STREQ(pair("key", "value").toString().c(), "key, value");
}

} // namespace
