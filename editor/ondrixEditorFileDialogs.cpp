// The file dialogs of the editor's menus (the tuning scale's Scala files, the drum slots' files)
// and the error box every file command of the editor shows when its operation fails.
#include "editor/Ondrix_Editor.h"

#include "editor/editorText.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/ondrixIdentity.h"

bool Ondrix_Editor::chooseFile(tFileKind kind, bool save, const char* const* keys, const kavoStr& name,
                               const char* ext, const char* description, const char* subject, kavoStr* path) {
    kavoStr stored;
    bool found = false;
    for (const char* const* key = keys; *key && !found; ++key)
        found = engine->propLoadPath(kavoStr(*key), &stored);
    kavoStr& last = lastFiles[int(kind)];
    kavoStr folder;
    if (!last.isEmpty())
        last.splitPath(nullptr, &folder, nullptr, nullptr);
    else if (found)
        stored.splitPath(nullptr, &folder, nullptr, nullptr);
    kavoStr chosen = name;
    if (chosen.isEmpty() && found) chosen = kavoStr(stored.getFilenameC());
    if (!kavoFileSelect(save, &chosen, folder, kavoStr(ext), kavoStr(description), kavoStr(subject), window))
        return false;
    engine->propSavePath(kavoStr(keys[0]), chosen);
    last = chosen;
    *path = chosen;
    return true;
}

void Ondrix_Editor::showFileError(const kavoStr& path, int result) {
    kavoErrorBox(editorText::shownPath(path), kavoStr(editorText::fileResultText(result)),
                 kavoStr(kOndrixErrorTitle));
}
