// The value menus: settings chosen from a pop-up menu rather than dragged (voice limits,
// transpositions, semitones, key and velocity ranges, waves, the skin and the interface scale),
// and the arrows of the edit pages that step a wave or a semitone without a menu.
//
// Each menu ticks the value the engine stores, and an item's id is the stored integer plus an
// offset, so that 0 stays the cancelled menu, which writes nothing. A choice is written back as a
// float division of that integer: through setParam, or through setParamAutomated where the host
// should record it (transpositions, semitones, ranges).
#include "editor/Ondrix_Editor.h"

#include "editor-framework/kavoUIScales.h"
#include "editor/displayForms.h"
#include "framework/core/ferolArrayString.h"
#include "framework/platform/kavoMenu.h"
#include "instrument/Ondrix.h"
#include "instrument/files/wavetableList.h"
#include "instrument/state/paramLocals.h"
#include "instrument/wavetableID.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using VSTGUI::CControl;

namespace {

// "Master.Voice Limit" stores (n - 1) / (prm::maxMasterVoices - 1); its menu's ids are n + 1.
constexpr int masterVoiceScale = prm::maxMasterVoices - 1;
constexpr int masterVoiceLimits[] = {16, 32, 48, 64, 96, 128, 160, 256, 512, 768, prm::maxMasterVoices};
// "Chan.Voice Limit" stores n / 64 (0 mono legato, 1 mono retrigger); ids n + 1.
constexpr int voiceScale = 64;
constexpr int voiceLimits[] = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
constexpr unsigned long long monoLegatoId = 1;
constexpr unsigned long long monoRetriggerId = 2;
// Transpositions and semitones store (n + 48) / 96 for n = -48 .. 48; ids n + 49.
constexpr int semitoneScale = 96;
constexpr int semitoneRange = 48;
constexpr int octave = 12;
// Key and velocity ranges store n / 127; ids n + 1.
constexpr int rangeScale = 127;
constexpr int velocityGroup = 16;

// A wave parameter stores category x 128 + wavetable (from 1; 0 for none) / 16,384, so only the
// categories 0 .. 127 can be named. The menu's ids are that flat number + 1, "<&empty>" is 1.
constexpr int wavesPerCategory = 128;
constexpr int waveScale = 16384;
constexpr int addressableCategories = waveScale / wavesPerCategory;
constexpr unsigned long long emptyWaveId = 1;
// Inside a category: a line before every 8th wavetable, the 32nd ones as group breaks.
constexpr int waveGroup = 8;
constexpr int waveBlock = 32;

// The menu offers the interface scales (kUIScales); its last item, 11, makes the current one the
// default.
constexpr unsigned long long scaleDefaultId = 11;
// Below this the stored scale percent means the system's scale.
constexpr int firstPercent = 2;

bool validIndex(int index) {
    return index >= 0 && index < prm::numParams;
}

kavoStr numberText(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return kavoStr(text);
}

bool listedCategory(const tWavetableCategory& category, bool drum) {
    return category.number >= 0 && category.number < addressableCategories && (!drum || category.kind != 0);
}

// The list positions of the categories a wave can be chosen from: every addressable one, or in a
// drum channel the drum ones; with `withWaves` only those that hold a wavetable.
std::vector<int> waveCategories(bool drum, bool withWaves) {
    std::vector<int> positions;
    for (int k = 0; k < wavetableList.numCategories; ++k) {
        const tWavetableCategory& category = wavetableList.categories[k];
        if (listedCategory(category, drum) && (!withWaves || category.numWvTbls > 0)) positions.push_back(k);
    }
    return positions;
}

// The list position of the loaded category the wave names a wavetable of, or -1.
int categoryOfWave(const tWavetableID& wave) {
    if (wave.wavetable <= 0 || wave.category < 0 || wave.category >= numBankNumbers) return -1;
    const int k = seqnWavetable[static_cast<std::size_t>(wave.category)];
    if (k < 0 || k >= wavetableList.numCategories) return -1;
    return wave.wavetable <= wavetableList.categories[k].numWvTbls ? k : -1;
}

// A name field of the banks, which may fill its bytes without a terminating zero.
template <std::size_t N> kavoStr nameOf(const char (&field)[N]) {
    return kavoStr(std::string(field, strnlen(field, N)).c_str());
}

float waveValue(int categoryNumber, int wavetable) {
    return static_cast<float>(categoryNumber * wavesPerCategory + wavetable) / waveScale;
}

} // namespace

// ---- Voice limits, transpositions, ranges ------------------------------------------------------------

void Ondrix_Editor::globalVoiceMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const unsigned long long ticked =
        static_cast<unsigned long long>(displayForm::scaled(engine->getParam(index), masterVoiceScale)) + 2;
    kavoMenu menu(window, static_cast<int>(std::size(masterVoiceLimits)), 0);
    for (const int n : masterVoiceLimits) {
        const unsigned long long id = static_cast<unsigned long long>(n) + 1;
        menu.append(id == ticked ? kavoMenuTicked : 0, id, numberText("%d", n));
    }
    const unsigned long long id = popupSeqMenu(menu, label, false);
    if (id < 2 || id > masterVoiceScale + 2ull) return;
    engine->setParam(index, static_cast<float>(id - 2) / masterVoiceScale);
}

void Ondrix_Editor::voiceMenu(CControl* label, int index, int chan) {
    if (!windowIsOpen || !validIndex(index) || chan < 0 || chan >= prm::numChans) return;
    const unsigned long long ticked =
        static_cast<unsigned long long>(displayForm::scaled(engine->getParam(index), voiceScale)) + 1;
    kavoMenu menu(window, static_cast<int>(std::size(voiceLimits)) + 3, 0);
    const auto add = [&](unsigned long long id, const kavoStr& title) {
        menu.append(id == ticked ? kavoMenuTicked : 0, id, title);
    };
    if (engine->getChanMode(chan) == chanModeDrum) {
        // A drum channel has no mono modes: one voice is simply "1".
        add(monoRetriggerId, kavoStr("1"));
    } else {
        add(monoLegatoId, kavoStr("Mono Legato"));
        add(monoRetriggerId, kavoStr("Mono Retrigger"));
        menu.appendSeparator();
    }
    for (const int n : voiceLimits)
        add(static_cast<unsigned long long>(n) + 1, numberText("%d", n));
    const unsigned long long id = popupSeqMenu(menu, label, false);
    if (id == 0 || id > voiceScale + 1ull) return;
    engine->setParam(index, static_cast<float>(id - 1) / voiceScale);
}

void Ondrix_Editor::transposeMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const unsigned long long ticked =
        static_cast<unsigned long long>(displayForm::scaled(engine->getParam(index), semitoneScale)) + 1;
    kavoMenu menu(window, 2 * semitoneRange + 10, 0);
    const auto add = [&](int n, const kavoStr& title) {
        const unsigned long long id = static_cast<unsigned long long>(n + semitoneRange + 1);
        menu.append(id == ticked ? kavoMenuTicked : 0, id, title);
    };
    // Lines between the octaves below, around 0, and between the octaves above.
    for (int n = -semitoneRange; n < 0; ++n) {
        if (n > -semitoneRange && n % octave == 0) menu.appendSeparator();
        add(n, numberText("%+d", n));
    }
    menu.appendSeparator();
    add(0, kavoStr("0"));
    for (int n = 1; n <= semitoneRange; ++n) {
        if ((n - 1) % octave == 0) menu.appendSeparator();
        add(n, numberText("%+d", n));
    }
    const unsigned long long id = popupSeqMenu(menu, label, true);
    if (id == 0 || id > semitoneScale + 1ull) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / semitoneScale);
}

void Ondrix_Editor::semitoneMenu(CControl* label, int index) {
    // The same values as a transposition: -48 .. +48 semitones.
    Ondrix_Editor::transposeMenu(label, index);
}

void Ondrix_Editor::keyRangeMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const int ticked = displayForm::scaled(engine->getParam(index), rangeScale);
    kavoMenu menu(window, rangeScale / octave + 2, 0);
    appendSeqNoteSubmenus(menu, ticked);
    const unsigned long long id = popupSeqMenu(menu, label, false);
    if (id == 0 || id > rangeScale + 1ull) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / rangeScale);
}

void Ondrix_Editor::velRangeMenu(CControl* label, int index) {
    if (!windowIsOpen || !validIndex(index)) return;
    const unsigned long long ticked =
        static_cast<unsigned long long>(displayForm::scaled(engine->getParam(index), rangeScale)) + 1;
    kavoMenu menu(window, rangeScale + 10, 0);
    for (int v = 0; v <= rangeScale; ++v) {
        if (v > 0 && v % velocityGroup == 0) menu.appendSeparator();
        const unsigned long long id = static_cast<unsigned long long>(v) + 1;
        menu.append(id == ticked ? kavoMenuTicked : 0, id, numberText("%d", v));
    }
    const unsigned long long id = popupSeqMenu(menu, label, true);
    if (id == 0 || id > rangeScale + 1ull) return;
    engine->setParamAutomated(index, static_cast<float>(id - 1) / rangeScale);
}

// ---- Waves -----------------------------------------------------------------------------------------

void Ondrix_Editor::setOscWavetable(int osc) {
    if (!windowIsOpen) return;
    const int chan = curChan;
    const int mode = engine->getChanMode(chan);
    const bool drum = mode == chanModeDrum;
    if (mode != chanModeMelody && !drum) return;
    if (osc < 0 || osc >= (drum ? prm::numDrumSlots : 2)) return;
    tWavetableID current{};
    CControl* field = nullptr;
    int index = 0;
    if (drum) {
        engine->getOscWavetableD(chan, osc, &current);
        field = ctl.drumSlot[prm::drumWave - prm::modeFirst];
        index = prm::chanIndex(chan, prm::drumSlotLocal(osc, prm::drumWave));
    } else {
        engine->getOscWavetableM(chan, osc, &current);
        field = ctl.melody[prm::oscWave + osc - prm::modeFirst];
        index = prm::chanIndex(chan, prm::oscWave + osc);
    }

    const std::vector<int> listed = waveCategories(drum, false);
    kavoMenu menu(window, static_cast<int>(listed.size()) * 2 + 3, 0);
    int previousNumber = -1;
    for (const int k : listed) {
        const tWavetableCategory& category = wavetableList.categories[k];
        if (previousNumber >= 0 && category.number - previousNumber > 1) menu.appendSeparator();
        previousNumber = category.number;
        const int count = std::clamp<int>(category.numWvTbls, 0, maxWavetables);
        auto* submenu = new kavoMenu(window, count + count / waveGroup + 1, 0);
        const unsigned long long base =
            static_cast<unsigned long long>(category.number) * wavesPerCategory + 1;
        for (int t = 0; t < count; ++t) {
            unsigned flags = 0;
            if (t > 0 && t % waveBlock == 0)
                flags |= kavoMenuBreak;
            else if (t > 0 && t % waveGroup == 0)
                submenu->appendSeparator();
            const unsigned long long id = base + static_cast<unsigned long long>(t) + 1;
            const bool ticked = current.category == category.number && current.wavetable == t + 1;
            submenu->append(flags | (ticked ? kavoMenuTicked : 0u), id, nameOf(category.wavetables[t].name));
        }
        const bool holdsCurrent = current.wavetable != 0 && current.category == category.number;
        menu.append(holdsCurrent ? kavoMenuTicked : 0, *submenu, nameOf(category.name));
    }
    menu.appendSeparator();
    menu.append(current.wavetable == 0 ? kavoMenuTicked : 0, emptyWaveId, kavoStr("<&empty>"));

    const unsigned long long id = popupSeqMenu(menu, field, false);
    if (id == 0 || id > waveScale + 1ull) return;
    engine->setParam(index, static_cast<float>(id - 1) / waveScale);
    if (frame) frame->invalid();
}

void Ondrix_Editor::navigateWavetable(int osc, int delta) {
    const int chan = curChan;
    const int mode = engine->getChanMode(chan);
    const bool drum = mode == chanModeDrum;
    if ((mode != chanModeMelody && !drum) || osc < 0 || osc >= (drum ? prm::numDrumSlots : 2)) return;
    tWavetableID current{};
    int index = 0;
    if (drum) {
        engine->getOscWavetableD(chan, osc, &current);
        index = prm::chanIndex(chan, prm::drumSlotLocal(osc, prm::drumWave));
    } else {
        engine->getOscWavetableM(chan, osc, &current);
        index = prm::chanIndex(chan, prm::oscWave + osc);
    }

    // The categories walked through: those a wave can be chosen from that hold a wavetable.
    const std::vector<int> walk = waveCategories(drum, true);
    if (walk.empty()) return;
    const int last = static_cast<int>(walk.size()) - 1;
    const int at = categoryOfWave(current);
    if (at < 0) {
        // From no wave, or one whose bank is not loaded: forward starts at the very first.
        if (delta > 0) engine->setParam(index, waveValue(wavetableList.categories[walk[0]].number, 1));
        return;
    }
    // The walk's category at or after the current one; the last when none follows (a drum slot on
    // a melody wave).
    int i = 0;
    while (i < last && walk[i] < at)
        ++i;
    int t = current.wavetable - 1 + delta;
    const auto countOf = [&](int j) { return wavetableList.categories[walk[j]].numWvTbls; };
    if (t < 0) {
        if (i > 0) {
            --i;
            t = countOf(i) - 1;
        } else {
            t = 0;
        }
    } else if (t >= countOf(i)) {
        if (i < last) {
            ++i;
            t = 0;
        } else {
            t = countOf(i) - 1;
        }
    }
    engine->setParam(index, waveValue(wavetableList.categories[walk[i]].number, t + 1));
}

void Ondrix_Editor::setOscSemitone(int osc, int delta) {
    const int chan = curChan;
    const int mode = engine->getChanMode(chan);
    int index = 0;
    if (mode == chanModeDrum && osc >= 0 && osc < prm::numDrumSlots)
        index = prm::chanIndex(chan, prm::drumSlotLocal(osc, prm::drumSemitone));
    else if (mode == chanModeMelody && osc >= 0 && osc < 2)
        index = prm::chanIndex(chan, prm::oscSemitone + osc);
    else
        return;
    const int s =
        std::clamp(displayForm::scaled(engine->getParam(index), semitoneScale) - semitoneRange + delta,
                   -semitoneRange, semitoneRange);
    engine->setParam(index, static_cast<float>(s + semitoneRange) / semitoneScale);
}

// ---- Skin and interface scale ----------------------------------------------------------------------

void Ondrix_Editor::skinMenu(VSTGUI::CPoint* at) {
    if (!windowIsOpen) return;
    ferolArrayString* names = getSkins();
    if (!names || names->len() == 0) return;
    const kavoStr current = skin ? skin->name : configSkinName();
    kavoMenu menu(window, names->len(), 0);
    for (int i = 0; i < names->len(); ++i) {
        const kavoStr& name = *names->getItem(i);
        menu.append(name.cmp(current) == 0 ? kavoMenuTicked : 0, static_cast<unsigned long long>(i) + 1,
                    name);
    }
    int x = 0, y = 0;
    pointOrField(at, pageCtl.skinLabel, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    // The list is the process's and refilled by every call: the name is taken before anything else
    // can ask for it.
    if (id == 0 || id > static_cast<unsigned long long>(names->len())) return;
    const kavoStr chosen = *names->getItem(static_cast<int>(id) - 1);
    engine->setSkin(chosen, 0);
}

void Ondrix_Editor::uiScaleMenu(VSTGUI::CPoint* at) {
    if (!windowIsOpen) return;
    const bool systemScale = scalePercent < firstPercent;
    const int current = systemScale ? getSystemScale() : scalePercent;
    const int maxPercent = getMaxScale();
    const uint32_t configured = configCopy.uiScale;
    kavoMenu menu(window, static_cast<int>(std::size(kUIScales)) + 2, 0);
    for (const int percent : kUIScales) {
        char text[32];
        std::snprintf(text, sizeof text, "%d%%%s", percent,
                      configured == static_cast<uint32_t>(percent) ? " (default)" : "");
        unsigned flags = percent == current ? kavoMenuTicked : 0;
        if (percent > maxPercent) flags |= kavoMenuDisabled;
        menu.append(flags, static_cast<unsigned long long>(percent), kavoStr(text));
    }
    menu.appendSeparator();
    // What item 11 would store, as setSkin stores it: 1 for the system's scale.
    const uint32_t asDefault = systemScale ? 1 : static_cast<uint32_t>(scalePercent);
    const kavoStr title = systemScale ? kavoStr("Set System scale as default")
                                      : numberText("Set %d%% as default", scalePercent);
    menu.append(configured == asDefault ? kavoMenuDisabled : 0, scaleDefaultId, title);
    int x = 0, y = 0;
    pointOrField(at, pageCtl.scaleLabel, &x, &y);
    const unsigned long long id = menu.popup(x, y, false);
    if (id == 0) return;
    engine->setSkin(kavoStr(), static_cast<int>(id));
}

void Ondrix_Editor::pointOrField(const VSTGUI::CPoint* at, const CControl* field, int* x, int* y) const {
    if (!at) {
        menuPoint(field, false, true, x, y);
        return;
    }
    // The point is in unscaled units (getMousePos divides by the scale); a menu takes the
    // window's own pixels, as every control's corner is given.
    *x = static_cast<int>(std::lround(at->x * scale));
    *y = static_cast<int>(std::lround(at->y * scale));
}
