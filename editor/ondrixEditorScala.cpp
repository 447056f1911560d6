// The tuning page's scale menu: the 8 preset and 8 user scales, a Scala file loaded into the
// selected user scale, and the selected scale saved as a Scala file. The scales themselves are the
// engine's; the file format is editor/files/scalaFile.h.
//
// Its file dialog and error box are the editor's chooseFile and showFileError
// (ondrixEditorFileDialogs.cpp).
#include "editor/Ondrix_Editor.h"

#include "editor/files/scalaFile.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"

#include <cstdio>

namespace {

constexpr const char* scalaLoadKey = "Path - Scala Load";
constexpr const char* scalaSaveKey = "Path - Scala Save";
constexpr int numUserScales = numTuningScales - numTuningPresets;

} // namespace

void Ondrix_Editor::tuningScaleMenu() {
    if (!windowIsOpen || !frame) return;
    tTuningScale scale{};
    engine->getTuningScale(&scale);
    const int current = validTuningScale(scale.index);

    kavoMenu menu(window, 20, 0);
    for (int n = 0; n < numTuningPresets; ++n)
        menu.append(0, n + 1, kavoStr(tuningScalePresetName[n]));
    menu.appendSeparator();
    for (int n = 1; n <= numUserScales; ++n) {
        char title[32];
        std::snprintf(title, sizeof title, "User Tuning Scale &%d", n);
        menu.append(0, numTuningPresets + n, kavoStr(title));
    }
    menu.highlight(current + 1);
    menu.appendSeparator();
    // A file loads into a user scale only: the presets are the instrument's own.
    menu.append(current < numTuningPresets ? kavoMenuDisabled : 0, tuningMenuLoad,
                kavoStr("&Load Scala scale(.scl) file to User..."));
    menu.append(0, tuningMenuSave, kavoStr("&Save Scala scale(.scl) file..."));

    int x = 0, y = 0;
    menuPoint(pageCtl.tuningScaleLabel, false, true, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id == 0) return;
    if (id <= static_cast<unsigned long long>(numTuningScales)) {
        engine->setTuningScale(static_cast<int>(id) - 1);
        engine->getConfigValue(&configCopy);
        return;
    }

    kavoStr path;
    int result = fileOK;
    if (id == tuningMenuLoad) {
        const char* const keys[] = {scalaLoadKey, nullptr};
        if (!chooseFile(tFileKind::scala, false, keys, kavoStr(), ".scl", "Scala scale", "", &path)) return;
        result = loadScalaScale(path);
    } else if (id == tuningMenuSave) {
        const char* const keys[] = {scalaSaveKey, scalaLoadKey, nullptr};
        kavoStr name(tuningScalePresetName[current]);
        name += ".scl";
        if (!chooseFile(tFileKind::scala, true, keys, name, ".scl", "Scala scale", "", &path)) return;
        result = saveScalaScale(path);
    }
    if (result != fileOK) showFileError(path, result);
}

int Ondrix_Editor::loadScalaScale(const kavoStr& path) {
    tTuningScale scale{};
    engine->getTuningScale(&scale);
    if (scale.index < numTuningPresets) return fileUnknownError;
    // The file is read whole into a scratch copy first: a file that holds no scale leaves the user
    // scale and the configuration file as they were, and the menu shows the refusal.
    tScalaOffsets offsets{};
    if (const int result = loadScala(path, &offsets)) return result;
    // The engine writes each offset into the program and into the user scale of the
    // configuration; the pitch classes no pitch reached get 0.
    for (int pitchClass = 0; pitchClass < numPitchClasses; ++pitchClass)
        engine->setTuningScaleCent(pitchClass, offsets[pitchClass]);
    // The engine told nobody: the copy takes the loaded scale before the setup page shows it, so
    // that nothing writes the old offsets back, and the configuration file keeps it from now on.
    engine->getConfigValue(&configCopy);
    engine->saveConfig();
    updateSetup();
    return fileOK;
}

int Ondrix_Editor::saveScalaScale(const kavoStr& path) {
    tTuningScale scale{};
    engine->getTuningScale(&scale);
    return saveScala(path, scale);
}
