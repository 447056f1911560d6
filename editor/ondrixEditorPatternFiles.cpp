// The sequencer page's pattern and lane files: a pattern file (".ptn") holds the current channel's
// whole sequencer, a lane file (".lan") one lane; either command may import a Standard MIDI File
// instead. Each command remembers its last file in the preferences; while the instance lives, the
// pattern's and the lane's dialogs each start where their kind's last load or save went.
//
// A load reads and checks the whole file before anything changes, so that a wrong, short or
// unreadable file leaves the channel's pattern as it was. The values reach the program only
// through the engine's setParam, as one bulk update. A MIDI import needs its target lanes cleared
// first (the engine writes only the steps its notes reach); the values cleared are kept and put
// back when the engine refuses the file, which then has left its live lanes alone.
#include "editor/Ondrix_Editor.h"

#include "editor/files/patternFiles.h"
#include "framework/files/kavoFileUtil.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"
#include "platform/gui/CFrame.h"

#include <array>

namespace {

// What the pattern and the lane commands differ in.
struct tSeqFileKind {
    const char* menuTitle;
    const char* ext;
    const char* description;
    const char* loadKey;
    const char* saveKey;
    int loadTag; // the page's button; a lane's is this one + lane
};

constexpr tSeqFileKind patternKind{"&Sequencer Pattern (.ptn)", ".ptn",
                                   "Sequencer Pattern",         "Path - Pattern Load",
                                   "Path - Pattern Save",       prm::seqPageButtons};
// After the pattern's load and save buttons and the four part buttons.
constexpr tSeqFileKind laneKind{
    "&Lane Pattern (.lan)", ".lan", "Lane Pattern", "Path - Pattern Lane Load", "Path - Pattern Lane Save",
    prm::seqPageButtons + 6};

constexpr const char* subject = "Ondrix";
constexpr const char* midiMenuTitle = "Standard &MIDI File (.mid)";
constexpr const char* midiExt = ".mid";
constexpr const char* midiDescription = "Standard MIDI File";

// The type menu's items; 0 is a cancelled menu.
constexpr unsigned long long idOwnFile = 1;
constexpr unsigned long long idMIDIFile = 2;

// The stored forms of the values the import copies back: step note (code + 48) / 100, lane base
// b / 132, length (n - 1) / 63. A cleared step is "OFF" (code 52) with volume 0.
constexpr int noteOffset = 48;
constexpr float noteScale = 100.0f;
constexpr float baseScale = 132.0f;
constexpr float lengthScale = prm::laneSteps - 1;
constexpr float clearedNote = 1.0f;
constexpr float clearedVolume = 0.0f;

bool validChannel(int chan) {
    return chan >= 0 && chan < prm::numChans;
}

bool validLane(int lane) {
    return lane >= 0 && lane < prm::numLanes;
}

// The folder of a stored path, without its last separator.
kavoStr folderOf(const kavoStr& path) {
    kavoStr folder;
    path.splitPath(nullptr, &folder, nullptr, nullptr);
    folder.detachSlash();
    return folder;
}

// The name and the folder of the file stored under the key; nothing when none is stored.
void rememberedFile(Ondrix& engine, const char* key, kavoStr* name, kavoStr* folder) {
    kavoStr stored;
    if (!engine.propLoadPath(kavoStr(key), &stored) || stored.isEmpty()) return;
    if (name) *name = kavoStr(stored.getFilenameC());
    *folder = folderOf(stored);
}

} // namespace

void Ondrix_Editor::seqLoad() {
    seqFileLoad(-1);
}

void Ondrix_Editor::seqSave() {
    seqFileSave(-1);
}

void Ondrix_Editor::seqLaneLoad(int lane) {
    if (validLane(lane)) seqFileLoad(lane);
}

void Ondrix_Editor::seqLaneSave(int lane) {
    if (validLane(lane)) seqFileSave(lane);
}

VSTGUI::CControl* Ondrix_Editor::controlOfTag(int tag) {
    const int found = findControl(tag);
    return found < 0 ? nullptr : sortedControls.getItem(found)->getControl();
}

void Ondrix_Editor::seqFileLoad(int lane) {
    if (!windowIsOpen || !frame) return;
    const tSeqFileKind& kind = lane < 0 ? patternKind : laneKind;
    const int chan = curChan;

    kavoMenu menu(window, 2, 0);
    menu.append(0, idOwnFile, kavoStr(kind.menuTitle));
    menu.append(0, idMIDIFile, kavoStr(midiMenuTitle));
    int x = 0, y = 0;
    menuPoint(controlOfTag(kind.loadTag + (lane < 0 ? 0 : lane)), false, true, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id != idOwnFile && id != idMIDIFile) return;
    const bool midi = id == idMIDIFile;

    kavoStr path, folder;
    rememberedFile(*engine, kind.loadKey, &path, &folder);
    kavoStr& last = lastFiles[int(lane < 0 ? tFileKind::pattern : tFileKind::lane)];
    if (!last.isEmpty()) folder = folderOf(last);
    if (!kavoFileSelect(false, &path, folder, kavoStr(midi ? midiExt : kind.ext),
                        kavoStr(midi ? midiDescription : kind.description), kavoStr(midi ? "" : subject),
                        window))
        return;
    engine->propSavePath(kavoStr(kind.loadKey), path);
    last = path;

    int result = fileOK;
    if (midi) {
        result = seqImportSMF(path, chan, lane);
    } else if (lane < 0) {
        result = seqLoadPTN(path, chan);
        if (result == fileOK) {
            engine->updateChanSeqParams(chan, true);
            engine->updateChanSeqParams(chan, false);
        }
    } else {
        result = seqLoadLAN(path, chan, lane);
        if (result == fileOK) engine->updateChanSeqParams(chan, true);
    }
    if (result != fileOK) showFileError(path, result);
    if (frame) frame->invalid();
}

void Ondrix_Editor::seqFileSave(int lane) {
    const tSeqFileKind& kind = lane < 0 ? patternKind : laneKind;
    const int chan = curChan;

    // The name of the last file loaded, in the folder of the kind's last load or save (that of the
    // last save stored when there was none while the instance lives).
    kavoStr path, folder;
    rememberedFile(*engine, kind.loadKey, &path, &folder);
    rememberedFile(*engine, kind.saveKey, nullptr, &folder);
    kavoStr& last = lastFiles[int(lane < 0 ? tFileKind::pattern : tFileKind::lane)];
    if (!last.isEmpty()) folder = folderOf(last);
    if (!kavoFileSelect(true, &path, folder, kavoStr(kind.ext), kavoStr(kind.description), kavoStr(subject),
                        window))
        return;
    engine->propSavePath(kavoStr(kind.saveKey), path);
    last = path;

    const int result = lane < 0 ? seqSavePTN(path, chan) : seqSaveLAN(path, chan, lane);
    if (result != fileOK) showFileError(path, result);
    if (frame) frame->invalid();
}

int Ondrix_Editor::seqLoadPTN(const kavoStr& path, int chan) {
    if (!validChannel(chan)) return fileUnknownError;
    tPatternValues values;
    if (const int result = readSeqValues(path, values)) return result;
    applyPattern(*engine, chan, values);
    return fileOK;
}

int Ondrix_Editor::seqSavePTN(const kavoStr& path, int chan) {
    if (!validChannel(chan)) return fileUnknownError;
    tPatternValues values;
    collectSeqValues(*engine, chan, patternFirstLocal, values);
    return writeSeqValues(path, values);
}

int Ondrix_Editor::seqLoadLAN(const kavoStr& path, int chan, int lane) {
    if (!validChannel(chan) || !validLane(lane)) return fileUnknownError;
    tLaneValues values;
    if (const int result = readSeqValues(path, values)) return result;
    applyLane(*engine, chan, lane, values);
    return fileOK;
}

int Ondrix_Editor::seqSaveLAN(const kavoStr& path, int chan, int lane) {
    if (!validChannel(chan) || !validLane(lane)) return fileUnknownError;
    tLaneValues values;
    collectSeqValues(*engine, chan, laneFirstLocal(lane), values);
    return writeSeqValues(path, values);
}

int Ondrix_Editor::seqImportSMF(kavoStr& path, int chan, int lane) {
    if (!validChannel(chan) || lane >= prm::numLanes) return fileUnknownError;
    const int firstLane = lane < 0 ? 0 : lane;
    const int lastLane = lane < 0 ? prm::numLanes - 1 : lane;
    constexpr int stepValues = 2 * prm::laneSteps;

    tBulkParams<Ondrix> bulk(*engine);
    // The steps of the target lanes as they were, then cleared for the engine to fill.
    std::array<std::array<float, stepValues>, prm::numLanes> kept{};
    for (int l = firstLane; l <= lastLane; ++l) {
        collectSeqValues(*engine, chan, laneFirstLocal(l), std::span<float>(kept[l]));
        for (int s = 0; s < prm::laneSteps; ++s) {
            engine->setParam(prm::chanIndex(chan, prm::laneStepCode(l, s)), clearedNote);
            engine->setParam(prm::chanIndex(chan, prm::laneStepVolume(l, s)), clearedVolume);
        }
    }

    const int result = engine->smfLoad(path, chan, lane);
    if (result != fileOK) {
        for (int l = firstLane; l <= lastLane; ++l)
            setSeqValues(*engine, chan, laneFirstLocal(l), std::span<const float>(kept[l]));
        return result;
    }

    // The engine wrote its live lanes; the program takes them back.
    for (int l = firstLane; l <= lastLane; ++l) {
        if (lane >= 0)
            engine->setParam(prm::chanIndex(chan, prm::laneOn(l)),
                             engine->getSeqLaneOn(chan, l) ? 1.0f : 0.0f);
        engine->setParam(prm::chanIndex(chan, prm::laneBase(l)),
                         static_cast<float>(engine->getSeqLaneBase(chan, l)) / baseScale);
        for (int s = 0; s < prm::laneSteps; ++s) {
            engine->setParam(prm::chanIndex(chan, prm::laneStepCode(l, s)),
                             static_cast<float>(engine->getSeqStepNote(chan, l, s) + noteOffset) / noteScale);
            engine->setParam(prm::chanIndex(chan, prm::laneStepVolume(l, s)),
                             engine->getSeqStepVolume(chan, l, s));
        }
    }
    if (lane < 0) {
        engine->setParam(prm::chanIndex(chan, prm::seqLength),
                         static_cast<float>(engine->getSeqLen(chan) - 1) / lengthScale);
        engine->updateChanSeqParams(chan, false);
    }
    return fileOK;
}
