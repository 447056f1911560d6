#include "platform/os/osClipboard.h"

#include "platform/os/osRegisteredHandler.h"

#include <mutex>

namespace {

std::mutex& clipboardLock() {
    static std::mutex lock;
    return lock;
}

std::vector<OsClipboardItem>& clipboardItems() {
    static std::vector<OsClipboardItem> items;
    return items;
}

OsRegisteredHandler<OsClipboardReader>& registeredReader() {
    static OsRegisteredHandler<OsClipboardReader> reader;
    return reader;
}

OsRegisteredHandler<OsClipboardPublisher>& registeredPublisher() {
    static OsRegisteredHandler<OsClipboardPublisher> publisher;
    return publisher;
}

} // namespace

OsClipboardPublisher osSetClipboardPublisher(OsClipboardPublisher publisher) {
    return registeredPublisher().exchange(std::move(publisher));
}

bool osHasClipboardPublisher() {
    return registeredPublisher().has();
}

OsClipboardReader osSetClipboardReader(OsClipboardReader reader) {
    return registeredReader().exchange(std::move(reader));
}

bool osHasClipboardReader() {
    return bool(registeredReader().get());
}

bool osClipboardRead(std::vector<OsClipboardItem>* items) {
    // The system's clipboard first, outside the store's lock (it may take its time). The store,
    // which holds what the process copied, answers only while no other program holds it: another
    // program's copy is newer than ours, even when it is no text.
    if (const OsClipboardReader reader = registeredReader().get()) {
        if (reader(items)) return true;
    }
    std::lock_guard guard(clipboardLock());
    if (items) *items = clipboardItems();
    return true;
}

void osClipboardWrite(std::vector<OsClipboardItem> items) {
    const OsClipboardPublisher publisher = registeredPublisher().get();
    {
        std::lock_guard guard(clipboardLock());
        clipboardItems() = publisher ? items : std::move(items);
    }
    // Outside the store's lock: the publisher talks to the window system.
    if (publisher) publisher(items);
}

void osClipboardForget() {
    std::lock_guard guard(clipboardLock());
    clipboardItems().clear();
}

bool osClipboardText(const std::vector<OsClipboardItem>& items, std::string* text) {
    for (const OsClipboardItem& item : items)
        for (const OsClipboardFlavor& flavor : item.flavors)
            if (flavor.type == kOsClipboardTypeUtf8Text && !flavor.data.empty()) {
                if (text) *text = flavor.data;
                return true;
            }
    return false;
}
