#include "platform/os/osClipboard.h"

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

} // namespace

bool osClipboardRead(std::vector<OsClipboardItem>* items) {
    std::lock_guard guard(clipboardLock());
    if (items) *items = clipboardItems();
    return true;
}

void osClipboardWrite(std::vector<OsClipboardItem> items) {
    std::lock_guard guard(clipboardLock());
    clipboardItems() = std::move(items);
}
