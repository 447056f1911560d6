// The process's clipboard: writes fill the store and reach the registered publisher; the text
// accessor takes the first item that offers UTF-8 text with data.
#include "platform/os/osClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps the flavors, each a type name with its data, into one clipboard item.
OsClipboardItem item(std::vector<OsClipboardFlavor> flavors) {
    return OsClipboardItem{std::move(flavors)};
}

TEST(OsClipboard, WritesReachThePublisherAndTheTextIsTheFirstItemsWithData) {
    std::vector<std::vector<OsClipboardItem>> published;
    const OsClipboardPublisher before = osSetClipboardPublisher(
        [&](const std::vector<OsClipboardItem>& items) { published.push_back(items); });
    // With no reader registered, the read below returns what the store holds.
    const OsClipboardReader reader = osSetClipboardReader({});
    ASSERT_TRUE(osHasClipboardPublisher());

    // The first item has no text flavor and the second has empty text. The accessor passes both
    // and takes "second" from the third, even though "third" follows.
    osClipboardWrite({item({{"public.png", "\x89PNG"}}), item({{kOsClipboardTypeUtf8Text, ""}}),
                      item({{"public.png", ""}, {kOsClipboardTypeUtf8Text, "second"}}),
                      item({{kOsClipboardTypeUtf8Text, "third"}})});
    ASSERT_EQ(published.size(), 1u);
    std::string text;
    EXPECT_TRUE(osClipboardText(published[0], &text));
    EXPECT_EQ(text, "second");
    std::vector<OsClipboardItem> items;
    ASSERT_TRUE(osClipboardRead(&items));
    EXPECT_EQ(items.size(), 4u) << "the store keeps what was written";

    // An empty write is still published and empties the store; with no item, the text accessor
    // returns false.
    osClipboardWrite({});
    ASSERT_EQ(published.size(), 2u);
    EXPECT_FALSE(osClipboardText(published[1], &text));
    EXPECT_TRUE(osClipboardRead(&items));
    EXPECT_TRUE(items.empty());

    // Puts back the publisher and reader that the setters returned.
    osSetClipboardPublisher(before);
    osSetClipboardReader(reader);
}

} // namespace
