// The instrument object's operations on the controller assignments and the host automation map:
// the two built-in sets, the file "Ondrix.atm" and the text report.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/kavoLog.h"
#include "framework/core/kavoMIDI.h"
#include "framework/files/kavoFileAtomic.h"
#include "framework/files/kavoFileUtil.h"
#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/state/ondrixParamEnv.h"
#include "instrument/syncConfig.h"

namespace {

// Serialises the saves of the maps: of two saves racing, the one that copies last also writes
// last, and two writers never share the temporary file. No audio thread ever takes it.
constinit kavoProcessLock syncAutomationWrite;

struct tDefaultAssign {
    int code;
    tLearnTable table;
    int index; // parameter index; channel 1's local index for the channel and mode tables
};

// Every entry of both sets maps the source onto 0..1, not reversed.
constexpr tDefaultAssign factorySet[] = {
    {1, learnMelody, 709},  // "LFO.Level"
    {5, learnMelody, 702},  // "Glide.Time"
    {65, learnMelody, 703}, // "Glide.Auto"
    {71, learnMelody, 722}, // "Filter.Resonance"
    {72, learnMelody, 735}, // "Amp.Env.R"
    {73, learnMelody, 732}, // "Amp.Env.A"
    {74, learnMelody, 721}, // "Filter.Cutoff"
    {75, learnMelody, 733}, // "Amp.Env.D"
    {76, learnMelody, 706}, // "LFO.Rate"
    {77, learnMelody, 719}, // "Osc.LFO Amount"
    {78, learnMelody, 710}, // "LFO.Delay Time"
    {91, learnCH, 26},      // "Chan.SFX.Reverb"
    {93, learnCH, 25},      // "Chan.SFX.Chorus"
};

// The insert effects, the send effects and the velocity amount on the controllers 45..63.
constexpr tDefaultAssign corvellSet[] = {
    {57, learnCH, 27},      // "IFX.1.On/off"
    {61, learnCH, 29},      // "IFX.1.Type"
    {45, learnCH, 31},      // "IFX.1.Param.1"
    {46, learnCH, 32},      // "IFX.1.Param.2"
    {47, learnCH, 33},      // "IFX.1.Param.3"
    {58, learnCH, 28},      // "IFX.2.On/off"
    {62, learnCH, 30},      // "IFX.2.Type"
    {48, learnCH, 34},      // "IFX.2.Param.1"
    {49, learnCH, 35},      // "IFX.2.Param.2"
    {50, learnCH, 36},      // "IFX.2.Param.3"
    {59, learnGL, 7},       // "SFX.Chorus.On/off"
    {51, learnGL, 9},       // "SFX.Chorus.Rate"
    {52, learnGL, 10},      // "SFX.Chorus.Width"
    {53, learnGL, 11},      // "SFX.Chorus.Spread"
    {60, learnGL, 8},       // "SFX.Reverb.On/off"
    {54, learnGL, 13},      // "SFX.Reverb.Pre-delay"
    {55, learnGL, 14},      // "SFX.Reverb.Time"
    {56, learnGL, 15},      // "SFX.Reverb.Tone"
    {63, learnMelody, 736}, // "Amp.Env.Vel.Amount"
};
// "Amp.Env.Vel.Amount" of every drum slot, on the same controller as the melody's.
constexpr int corvellDrumCode = 63;
constexpr int drumVelAmountField = 12;

void registerDefault(Ondrix& engine, const tDefaultAssign& a) {
    const auto code = static_cast<short>(a.code);
    switch (a.table) {
    case learnGL:
        engine.regMIDIassignGL(code, a.index, 0.0f, 1.0f, false);
        break;
    case learnCH:
        engine.regMIDIassignCH(code, a.index, 0.0f, 1.0f, false);
        break;
    case learnSQ:
        engine.regMIDIassignSQ(code, a.index, 0.0f, 1.0f, false);
        break;
    case learnMelody:
        engine.regMIDIassignMD(0, code, a.index, 0.0f, 1.0f, false);
        break;
    case learnDrum:
        engine.regMIDIassignMD(1, code, a.index, 0.0f, 1.0f, false);
        break;
    case learnCT:
        engine.regMIDIassignCT(code, a.index, 0.0f, 1.0f, false);
        break;
    }
}

// The parameter index that entry 0 of each table assigns, in the order of the rows of learnCount.
constexpr int tableBase[numLearnTables] = {assignBaseGL, assignBaseCH, assignBaseMD,
                                           assignBaseMD, assignBaseSQ, assignBaseCT};

// The names of a mode row as that row's own parameters, whatever mode channel 1 is in: a drum
// slot's assignment must not be listed under the melody parameter that shares its index.
class tRowModeEnv final : public tParamEnv {
public:
    tRowModeEnv(const tParamEnv& base, int mode) : base(base), mode(mode) {}

    int chanMode(int) const override { return mode; }
    bool chanLFOBPMSync(int chan) const override { return base.chanLFOBPMSync(chan); }
    bool insertText(int chan, int slot, int param, float value, char* text) const override {
        return base.insertText(chan, slot, param, value, text);
    }
    bool sendText(int send, int param, float value, char* text) const override {
        return base.sendText(send, param, value, text);
    }
    bool wavetableName(int number, char* text) const override { return base.wavetableName(number, text); }

private:
    const tParamEnv& base;
    int mode;
};

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        text.append(line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
}

// Every entry with a source code, by code and then in table order; the first of a code carries
// the code and its name.
std::string reportText(const tAutomationMaps& maps, const tParamEnv& env) {
    const std::string ruleEquals(88, '=');
    const std::string ruleDashes(88, '-');
    std::string text;
    appendf(text, " Kestrova - %s - MIDI Contoller Assignments\n", kOndrixProduct);
    text += ruleEquals + "\n\n";
    text += " CC#                       Parameter                       Min       Min\n";
    text += ruleDashes + "\n";

    const tRowModeEnv melodyEnv(env, 0);
    const tRowModeEnv drumEnv(env, 1);
    bool any = false;
    for (int code = 1; code <= midiCodeLast; ++code) {
        bool first = true;
        for (const tLearnTable row : automationFileOrder) {
            const std::span<const tMIDIAssign> table = maps.table(row);
            const tParamEnv& names = row == learnMelody ? melodyEnv : row == learnDrum ? drumEnv : env;
            for (std::size_t k = 0; k < table.size(); ++k) {
                const tMIDIAssign& entry = table[k];
                if (entry.code != code) continue;
                if (first) {
                    const std::string name = std::string("(") + kavo::MIDICCName[code] + ")";
                    if (code < midiCodeNoteOnVelocity)
                        appendf(text, " %3d %-20s  ", code, name.c_str());
                    else
                        appendf(text, " %s %-20s  ", mscName(code), name.c_str());
                    first = false;
                } else {
                    text += std::string(27, ' ');
                }
                char name[kParamTextSize];
                paramName(names, tableBase[row] + static_cast<int>(k), true, name);
                appendf(text, "%-30s  %f  %f", name, static_cast<double>(entry.minimum),
                        static_cast<double>(entry.maximum));
                if (entry.reversed & 1) text += "  Reversed";
                text += "\n";
                any = true;
            }
        }
    }
    if (!any) text += " no MIDI control assigned#\n";
    text += ruleDashes + "\n";
    return text;
}

} // namespace

void Ondrix::resetMIDIassign(bool factory, bool corvell) {
    kavoSyncScope instance(instanceLock);
    // Held across the whole reset, so that no message meets a set half made.
    kavoSyncScope hold(syncConfig);
    clearMIDIassign();
    if (!factory) return;
    for (const tDefaultAssign& a : factorySet)
        registerDefault(*this, a);
    if (!corvell) return;
    for (const tDefaultAssign& a : corvellSet)
        registerDefault(*this, a);
    for (int slot = 0; slot < prm::numDrumSlots; ++slot)
        regMIDIassignMD(1, corvellDrumCode, prm::modeFirst + prm::drumSlotSize * slot + drumVelAmountField,
                        0.0f, 1.0f, false);
}

void Ondrix::changeMIDIassign(const std::function<void()>& edit) {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope hold(syncConfig);
    edit();
}

int Ondrix::importAutomationATM(const kavoStr& path) {
    // Read without any lock, so that the audio blocks never wait for the disk; the maps change
    // only once the whole file has been read and found sound.
    const auto maps = std::make_unique<tAutomationMaps>();
    const int result = readAutomationFile(path, *maps);
    if (result != fileOK) return result;
    kavoSyncScope instance(instanceLock);
    kavoSyncScope hold(syncConfig);
    installAutomationMaps(*maps);
    return fileOK;
}

int Ondrix::exportAutomationATM(const kavoStr& path) {
    kavoSyncScope writing(syncAutomationWrite);
    const auto maps = std::make_unique<tAutomationMaps>();
    {
        // syncConfig alone: the audio blocks of every instance wait for it, but only for the copy.
        kavoSyncScope hold(syncConfig);
        copyAutomationMaps(*maps);
    }
    if (automationWriteSeam) automationWriteSeam();
    return writeAutomationFile(path, *maps);
}

int Ondrix::loadAutomation() {
    const kavoStr& folder = getPathUser();
    if (folder.isEmpty()) return fileNotAccessible;
    return importAutomationATM(folder + automationFileName);
}

int Ondrix::saveAutomation() {
    const kavoStr& folder = getPathUser();
    if (folder.isEmpty()) {
        __log(4, true, "file not created : %s [%08X]", automationFileName, static_cast<unsigned>(ENOENT));
        return fileNotAccessible;
    }
    return exportAutomationATM(folder + automationFileName);
}

int Ondrix::reportMIDIassign() {
    const auto maps = std::make_unique<tAutomationMaps>();
    std::string text;
    {
        kavoSyncScope instance(instanceLock);
        {
            kavoSyncScope hold(syncConfig);
            copyAutomationMaps(*maps);
        }
        text = reportText(*maps, tOndrixParamEnv(*this));
    }

    const kavoStr& folder = getPathUser();
    const kavoStr path = folder + kOndrixProduct + "-MIDI.txt";
    int error = ENOENT;
    if (!folder.isEmpty()) {
        kavoFileAtomic out(path, kavoFileBase::kWriteNew | kavoFileBase::kText);
        if (!out.getError()) out.write(text.data(), 1, text.size());
        error = out.commit();
    }
    if (error) {
        __log(4, true, "file not created : %s [%08X]", path.c(), static_cast<unsigned>(error));
        return fileNotAccessible;
    }
    kavoFileExecute(path);
    return fileOK;
}
