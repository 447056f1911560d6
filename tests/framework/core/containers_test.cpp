#include "framework/core/ferolArray.h"
#include "framework/core/ferolList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// std::string owns heap memory, so the sanitizer build sees any element that a reallocation
// loses, frees twice or reads after freeing.
using StringArray = ferolArray<std::string>;

std::string name(int i) {
    return "element " + std::to_string(i) + " with room beyond any short-string buffer";
}

std::vector<std::string> contents(StringArray const& array) {
    std::vector<std::string> out;
    for (int i = 0; i < array.len(); ++i)
        out.push_back(*array.getItem(i));
    return out;
}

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
        if (c.allocFirst) array.alloc(c.allocFirst);
        for (std::size_t i = 0; i < c.capacities.size(); ++i) {
            array.addItem(name(static_cast<int>(i)));
            EXPECT_EQ(array.maxLen(), c.capacities[i]) << "after add " << i + 1;
            EXPECT_EQ(contents(array), names(0, static_cast<int>(i) + 1));
        }
    }
}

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
    shrunk.alloc(2);
    EXPECT_EQ(shrunk.len(), 2);
    EXPECT_EQ(shrunk.maxLen(), 2);
    EXPECT_EQ(contents(shrunk), names(0, 2));

    EXPECT_EQ(contents(array), names(0, 5)) << "the copies are deep";
}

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

    StringArray& self = array;
    array = self;
    EXPECT_EQ(array.maxLen(), 6);
    EXPECT_EQ(contents(array), names(0, 3));
}

TEST(FerolArray, AddingItsOwnElementsSurvivesTheReallocation) {
    StringArray array;
    array.addItem(name(0));
    array.addItem(name(1));
    ASSERT_EQ(array.len(), array.maxLen());
    array.addItem(*array.getItem(0)); // must be copied before the old storage goes
    EXPECT_EQ(contents(array), (std::vector<std::string>{name(0), name(1), name(0)}));

    array.merge(array);
    EXPECT_EQ(array.len(), 6) << "merging into itself doubles once";
    EXPECT_EQ(*array.getItem(5), name(0));
}

TEST(FerolArray, AddItemsGivesNullSlotsInFreshPointerStorage) {
    ferolArray<int*> pointers;
    pointers.addItems(3);
    ASSERT_EQ(pointers.len(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*pointers.getItem(i), nullptr);
}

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

} // namespace
