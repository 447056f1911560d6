#include "instrument/editorLink.h"

#include <atomic>

namespace {

// Read by the host's open request of any instance, set by whoever installs an editor.
std::atomic<tEditorFactory> installedFactory{nullptr};

} // namespace

tEditorFactory setEditorFactory(tEditorFactory factory) {
    return installedFactory.exchange(factory);
}

tEditorFactory editorFactory() {
    return installedFactory.load();
}
