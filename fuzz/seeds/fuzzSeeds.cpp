// ondrix-fuzz-seeds: writes the seed corpus of every fuzz target, made only by the project's own
// writers: the sound-set generator's bank images, the configuration writer and the tests' byte
// builders, the chunk of a new instance, and MIDI written here byte by byte. Seeds stay small: a
// seed only has to lead the fuzzer into each branch of its reader. It also writes the known-bad
// inputs among the regressions, each damaged from a seed in one place, so that the replay shows
// every harness reaching its reader's refusal paths.
//
//   ondrix-fuzz-seeds CORPUS REGRESSIONS      (each root holds <target>/<input>)
#include "editor-framework/kavoVGSkin.h"
#include "editor/files/drumSlotFile.h"
#include "editor/files/patternFiles.h"
#include "editor/files/scalaFile.h"
#include "framework/files/kavoFileCFG.h"
#include "fuzz/support/fuzzProcess.h"
#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "instrument/files/wavetableList.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"
#include "platform/os/osPreferences.h"
#include "tests/support/configFileBytes.h"
#include "tests/support/httpTestServer.h"
#include "tests/support/smfWriter.h"
#include "tools/soundset/soundSet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using tBytes = std::vector<uint8_t>;

fs::path corpusRoot;
fs::path regressionRoot;

void putIn(const fs::path& root, const std::string& target, const std::string& name, const tBytes& bytes) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    fuzz::writeFile((folder / name).string(), bytes.data(), bytes.size());
}

void put(const std::string& target, const std::string& name, const tBytes& bytes) {
    putIn(corpusRoot, target, name, bytes);
}

void putBad(const std::string& target, const std::string& name, const tBytes& bytes) {
    putIn(regressionRoot, target, name, bytes);
}

template <typename T> void poke(tBytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

tBytes fromText(const std::string& text) {
    return {text.begin(), text.end()};
}

tBytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chunk of a new instance, the same record in the other byte order, and the same record
// without the tuning fields, which takes its scale from the configuration.
void chunkSeeds() {
    void* data = nullptr;
    const intptr_t size = fuzz::keeper().dispatch(effGetChunk, 1, 0, &data);
    fuzz::check(size == static_cast<intptr_t>(tProgram::size), "a saved chunk is one record");
    const auto* bytes = static_cast<const uint8_t*>(data);
    put("chunk", "default", {bytes, bytes + size});

    tProgram reversed;
    std::memcpy(&reversed, data, sizeof reversed);
    swapProgramBytes(reversed);
    reversed.endian = 'B';
    const auto* reversedBytes = reinterpret_cast<const uint8_t*>(&reversed);
    put("chunk", "default-reversed", {reversedBytes, reversedBytes + sizeof reversed});

    put("chunk", "default-without-tuning", {bytes, bytes + tProgram::sizeWithoutTuning});

    putBad("chunk", "one-byte", {'L'});
    tBytes unknown(bytes, bytes + size);
    unknown[0] = 'X';
    poke<uint32_t>(unknown, 1, 99);
    putBad("chunk", "mark-X-version-99", unknown);
}

// One-patch banks: a melody single, a drum kit and the ten-channel start patch, and the single in
// the other byte order.
void patchBankSeeds() {
    put("patch_bank", "melody-single.pth", patchBankImage({melodyPatches().front()}));
    put("patch_bank", "melody-single-reversed.pth",
        patchBankImage({melodyPatches().front()}, tByteOrder::reversed));
    put("patch_bank", "drum-kit.pth", patchBankImage({drumKitPatches().front()}));
    put("patch_bank", "start.pth", patchBankImage(startPatches()));

    tBytes tooMany = patchBankImage({melodyPatches().front()});
    poke<int32_t>(tooMany, kBankHeaderSize, maxPatches + 1);
    putBad("patch_bank", "patch-count-129.pth", tooMany);
}

// The basic waves over the fixed sample bank, as melody and as drum banks, and reversed.
void wavetableBankSeeds() {
    const std::vector<tWavetableData> waves = basicWaves();
    put("wavetable_bank", "basic-waves.wvt", wavetableBankImage(kWavetableMelody, waves));
    put("wavetable_bank", "basic-waves-reversed.wvt",
        wavetableBankImage(kWavetableMelody, waves, tByteOrder::reversed));
    put("wavetable_bank", "drums.wvt", wavetableBankImage(kWavetableDrum, drumWaves()));

    // The first wavetable's region count: after the header, the kind, the count, its name and flag.
    tBytes tooManyRegions = wavetableBankImage(kWavetableMelody, waves);
    poke<int16_t>(tooManyRegions, kBankHeaderSize + 8 + kWavetableNameSize + 1, maxWaves + 1);
    putBad("wavetable_bank", "region-count-17.wvt", tooManyRegions);
}

// A 4-frame bank: one sample looped from its second frame, one played once; and reversed.
void sampleBankSeeds() {
    const std::vector<tSampleData> samples = {{44100, 2, {100, -200, 300, -400}}, {22050, 0, {1, 2, 3, 4}}};
    put("sample_bank", "four-frames.smp", sampleBankImage(samples));
    put("sample_bank", "four-frames-reversed.smp", sampleBankImage(samples, tByteOrder::reversed));

    // The first sample's byte size: after the header, the sample count, its rate and loop start.
    tBytes huge = sampleBankImage(samples);
    poke<uint32_t>(huge, kBankHeaderSize + 4 + 8, 0xFFFFFFFE);
    putBad("sample_bank", "byte-size-FFFFFFFE.smp", huge);
}

// The file the instrument writes, and the older layouts and the other byte order as the reader's
// tests build them.
void configSeeds() {
    const std::string path = fuzz::userFolder() + "seed.con";
    tConfig record;
    record.velocityCurve = 5;
    record.tuningScale = 9;
    record.userScaleCents[1][4] = -12;
    fuzz::check(writeConfigFile(path.c_str(), record) == 0, "the configuration writer writes");
    put("config", "written.con", readFile(path));

    tPayload payload;
    payload.u32(0, 2).u8(7, 1).u32(28, 3).text(419, "Dark");
    put("config", "old-layout.con",
        fromText(configFile(configVersionsOld[2], 455, payload.oldLayout(), false)));
    tPayload bigEndian;
    bigEndian.bigEndian = true;
    bigEndian.u32(0, 4).u32(451, 150).u8(455, 4);
    put("config", "reversed.con", fromText(configFile(configVersion, 456, bigEndian.bytes, true)));

    tBytes unknown = readFile(path);
    poke<uint32_t>(unknown, dataIdentFieldSize, configVersion + 1);
    putBad("config", "unknown-version.con", unknown);
    putBad("config", "another-kind.con",
           fromText(configIdentField().replace(20, 13, "Automation   ") + leOrBe(configVersion, false)));
}

// One-patch user banks, as the instrument writes them: a melody single and the ten-channel start
// patch of the factory banks.
void userBankSeeds() {
    const auto write = [](const char* name, const tPatchCategory& factory) {
        tPatchCategory bank = factory;
        bank.number = firstUserNumber;
        bank.numPatches = 1;
        const std::string path = fuzz::userFolder() + "seed.usr";
        fuzz::check(writeUserBankFile(path.c_str(), bank) == 0, "the user bank writer writes");
        put("user_bank", name, readFile(path));
    };
    fuzz::check(patchList.numCategories >= 3, "the factory banks are loaded");
    write("melody-single.usr", patchList.categories[0]);
    write("start.usr", patchList.categories[2]);

    tBytes tooMany = readFile(fuzz::userFolder() + "seed.usr");
    poke<int32_t>(tooMany, dataHeaderSize, maxPatches + 1);
    putBad("user_bank", "patch-count-129.usr", tooMany);
}

// The colours of the fixed list of the target, as the instrument writes them; and, among the
// regressions, the same file ending in its last record's colour count, which says 0x7FFFFFFF.
void patchColorSeeds() {
    const std::string path = fuzz::userFolder() + patchColorFileName;
    fuzz::check(fuzz::keeper().engine().savePatchColor(), "the patch colour writer writes");
    const tBytes colours = readFile(path);
    put("patch_colors", "default.plc", colours);

    // The last record's colour count, with the file ending right after it.
    int32_t records = 0;
    std::memcpy(&records, colours.data() + dataHeaderSize, sizeof records);
    std::size_t at = dataHeaderSize + 4;
    std::size_t lastCount = 0;
    for (int32_t r = 0; r < records; ++r) {
        lastCount = at + 4;
        int32_t count = 0;
        std::memcpy(&count, colours.data() + lastCount, sizeof count);
        at = lastCount + 4 + 2 * static_cast<std::size_t>(count);
    }
    fuzz::check(records > 0 && at == colours.size(), "the colour file is whole");
    tBytes endless(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(lastCount + 4));
    poke<int32_t>(endless, lastCount, 0x7FFFFFFF);
    putBad("patch_colors", "colour-count-7FFFFFFF-at-end.plc", endless);
}

// The factory controller map as the instrument exports it, and the same with a few host slots
// assigned.
void controllerMapSeeds() {
    const std::string path = fuzz::userFolder() + "seed.atm";
    fuzz::check(fuzz::keeper().engine().exportAutomationATM(path.c_str()) == 0,
                "the controller map writer writes");
    put("controller_map", "factory.atm", readFile(path));

    tAutomationMaps maps;
    {
        kavoSyncScope hold(syncConfig);
        copyAutomationMaps(maps);
    }
    maps.prm[0] = 1;       // "Master.Volume"
    maps.prm[1] = 1 + 740; // a parameter of channel 1
    maps.prm[127] = 28641; // the last parameter
    fuzz::check(writeAutomationFile(path.c_str(), maps) == 0, "the controller map writer writes");
    put("controller_map", "host-slots.atm", readFile(path));

    // The count of the global table, one more than the table holds.
    tBytes tooMany = readFile(path);
    poke<int32_t>(tooMany, dataHeaderSize, numAssignGL + 1);
    putBad("controller_map", "global-count-18.atm", tooMany);
}

// Standard MIDI Files as the import's tests write them: two tracks, the second with running status
// and velocity-0 note-offs on two MIDI channels, and a single track of format 0. Among the
// regressions, a division of 0 and a chunk length of 0xFFFFFFF8.
void smfSeeds() {
    tSmfTrack tempo;
    tempo.meta(0, 0x51, {0x07, 0xA1, 0x20}).meta(0, 0x58, {4, 2, 24, 8});
    tSmfTrack notes;
    notes.runningStatus = true;
    notes.offAsZeroOn = true;
    notes.on(0, 0, 60, 100).on(0, 1, 36, 90).off(120, 0, 60).on(0, 0, 64, 80).off(120, 0, 64).off(0, 1, 36);
    notes.on(0, 0, 67, 70).message(60, 0xB0, {7, 100}).off(60, 0, 67);
    const Bytes twoTracks = header(1, 2, 96) + tempo.chunk() + notes.chunk();
    put("smf", "two-tracks-running-status.mid", twoTracks);

    tSmfTrack single;
    single.on(0, 9, 36, 127)
        .off(48, 9, 36)
        .sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .on(48, 9, 38, 100)
        .off(48, 9, 38);
    put("smf", "format-0.mid", header(0, 1, 480) + single.chunk());

    putBad("smf", "division-0.mid", header(1, 2, 0) + tempo.chunk() + notes.chunk());
    putBad("smf", "chunk-length-FFFFFFF8.mid", header(0, 1, 96) + chunk("MTrk", notes.events, 0xFFFFFFF8));

    // The command-line host plays the same files, and one of time-code division (25 frames of 40
    // ticks) with a chunk of another kind, which it skips. Among its regressions, a third track
    // declared but missing and a tempo of 0.
    put("host_midi_file", "two-tracks-running-status.mid", twoTracks);
    put("host_midi_file", "format-0.mid", header(0, 1, 480) + single.chunk());
    tSmfTrack timed;
    timed.on(0, 2, 48, 100).off(1000, 2, 48);
    put("host_midi_file", "time-code-division.mid",
        header(0, 1, 0xE728) + chunk("XFIH", {1, 2, 3}, 3) + timed.chunk());
    putBad("host_midi_file", "three-tracks-declared.mid", header(1, 3, 96) + tempo.chunk() + notes.chunk());
    tSmfTrack stopped;
    stopped.meta(0, 0x51, {0, 0, 0});
    putBad("host_midi_file", "tempo-0.mid", header(0, 1, 96) + stopped.chunk());
}

// Short messages and system-exclusive messages, each seed a stream of MIDI bytes.
void midiSeeds() {
    const std::pair<const char*, tBytes> seeds[] = {
        {"notes", {0x90, 0x3C, 0x64, 0x90, 0x40, 0x64, 0x80, 0x3C, 0x40, 0x90, 0x40, 0x00}},
        {"drums", {0x99, 0x24, 0x7F, 0x99, 0x26, 0x64, 0x89, 0x24, 0x00}},
        {"controllers", {0xB0, 0x07, 0x64, 0xB0, 0x0A, 0x20, 0xB0, 0x0B, 0x50, 0xB0, 0x01,
                         0x40, 0xB0, 0x40, 0x7F, 0x90, 0x3C, 0x64, 0xB0, 0x40, 0x00}},
        {"wheels", {0x90, 0x3C, 0x64, 0xE0, 0x00, 0x50, 0xD0, 0x40, 0xA0, 0x3C, 0x30}},
        {"bank-and-program", {0xB0, 0x00, 0x00, 0xB0, 0x20, 0x00, 0xC0, 0x01, 0x90, 0x3C, 0x64}},
        {"rpn-bend-range", {0xB0, 0x65, 0x00, 0xB0, 0x64, 0x00, 0xB0, 0x06, 0x0C, 0xB0, 0x26, 0x00}},
        {"nrpn", {0xB0, 0x63, 0x01, 0xB0, 0x62, 0x08, 0xB0, 0x06, 0x40, 0xB0, 0x26, 0x10}},
        {"channel-mode", {0x90, 0x3C, 0x64, 0xB0, 0x78, 0x00, 0xB0, 0x79, 0x00, 0xB0, 0x7B, 0x00}},
        {"system", {0xF8, 0xFA, 0xF2, 0x10, 0x20, 0xF3, 0x01, 0xFC, 0xFE, 0xFF}},
        {"gm-on", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 0x3C, 0x64}},
        {"gm-master-volume", {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x50, 0xF7}},
        {"gs-reset", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
        {"gs-rhythm-part",
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7, 0x91, 0x24, 0x7F}},
        {"gs-effects", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x31, 0x40, 0x0E, 0xF7}},
    };
    for (const auto& [name, bytes] : seeds)
        put("midi", name, bytes);

    putBad("midi", "sysex-F0-F7", {0xF0, 0xF7});
    putBad("midi", "data-bytes-FF",
           {0x90, 0xFF, 0xFF, 0xB0, 0xFF, 0xFF, 0xE0, 0xFF, 0xFF, 0xC0, 0xFF, 0x80, 0xFF, 0xFF});
}

// Pattern and lane files written by the editor's own writer: channel 1 of a new instance, and a
// busy pattern (sequencer on, a melody in lane 1, a bass in lane 2) in both byte orders. Among the
// regressions, the refused short files and the accepted hostile values of the editor's tests.
constexpr int seedMelodyNotes[] = {0, 2, 4, 5, 7, 5, 4, 2, 0, 52, 0, 49, 50, 12, -12, 7};

int seqSlot(int local, int firstLocal) {
    return local - firstLocal;
}

tBytes seqImage(std::span<const float> values, tByteOrder order = tByteOrder::machine) {
    const tByteImage image = seqValuesImage(values, order);
    return {image.begin(), image.end()};
}

template <std::size_t N>
tBytes withValue(std::array<float, N> values, std::initializer_list<int> slots, float value) {
    for (const int slot : slots)
        values[static_cast<std::size_t>(slot)] = value;
    return seqImage(values);
}

void seqFileSeeds() {
    Ondrix& engine = fuzz::keeper().engine();
    tPatternValues pattern;
    collectSeqValues(engine, 0, patternFirstLocal, pattern);
    put("pattern", "default.ptn", seqImage(pattern));

    const auto at = [&](int local) -> float& {
        return pattern[static_cast<std::size_t>(seqSlot(local, patternFirstLocal))];
    };
    at(prm::seqOn) = 1.0f;
    at(prm::seqRate) = 0.5f;
    at(prm::seqLength) = 15.0f / 63.0f;
    at(prm::seqSwing) = 0.25f;
    for (int lane = 0; lane < 2; ++lane) {
        at(prm::laneOn(lane)) = 1.0f;
        at(prm::laneBase(lane)) = (lane == 0 ? 60.0f : 36.0f) / 132.0f;
        for (int step = 0; step < 16; ++step) {
            at(prm::laneStepCode(lane, step)) = static_cast<float>(seedMelodyNotes[step] + 48) / 100.0f;
            at(prm::laneStepVolume(lane, step)) = 0.5f + 0.03f * static_cast<float>(step);
        }
    }
    put("pattern", "busy.ptn", seqImage(pattern));
    put("pattern", "busy-reversed.ptn", seqImage(pattern, tByteOrder::reversed));

    tLaneValues lane;
    std::copy_n(pattern.begin() + seqSlot(laneFirstLocal(0), patternFirstLocal), lane.size(), lane.begin());
    put("lane", "busy.lan", seqImage(lane));
    put("lane", "busy-reversed.lan", seqImage(lane, tByteOrder::reversed));
    collectSeqValues(engine, 0, laneFirstLocal(1), lane);
    put("lane", "default.lan", seqImage(lane));

    const tBytes fullPattern = seqImage(pattern);
    const tBytes fullLane = seqImage(lane);
    const std::tuple<const char*, const tBytes&, const char*> files[] = {{"pattern", fullPattern, ".ptn"},
                                                                         {"lane", fullLane, ".lan"}};
    for (const auto& [target, full, ext] : files) {
        putBad(target, std::string("empty") + ext, {});
        putBad(target, std::string("one-byte") + ext, {full.begin(), full.begin() + 1});
        putBad(target, std::string("one-byte-short") + ext, {full.begin(), full.end() - 1});
        tBytes longer = full;
        longer.push_back(0x5A);
        putBad(target, std::string("one-byte-long") + ext, longer);
    }

    // Rate, length and the volume of step 3 of lane 1; a lane's base, its switch and a volume.
    const std::initializer_list<int> patternSlots = {seqSlot(prm::seqRate, patternFirstLocal),
                                                     seqSlot(prm::seqLength, patternFirstLocal),
                                                     seqSlot(prm::laneStepVolume(0, 3), patternFirstLocal)};
    const std::initializer_list<int> laneSlots = {seqSlot(prm::laneBase(0), prm::laneFirst),
                                                  seqSlot(prm::laneOn(0), prm::laneFirst),
                                                  seqSlot(prm::laneStepVolume(0, 3), prm::laneFirst)};
    const std::pair<const char*, float> hostile[] = {{"nan", std::numeric_limits<float>::quiet_NaN()},
                                                     {"plus-inf", std::numeric_limits<float>::infinity()},
                                                     {"1e9", 1e9f},
                                                     {"minus-one", -1.0f}};
    for (const auto& [name, value] : hostile) {
        putBad("pattern", std::string(name) + ".ptn", withValue(pattern, patternSlots, value));
        putBad("lane", std::string(name) + ".lan", withValue(lane, laneSlots, value));
    }
}

// The local test server's canned responses; and two heads that never end within their bounds.
void httpResponseSeeds() {
    for (const tCannedResponse& response : cannedHTTPResponses())
        put("http_response", response.name, fromText(std::string(response.bytes)));

    putBad("http_response", "line-without-end",
           fromText("HTTP/1.1 200 OK\r\nX-Long: " + std::string(20000, 'a')));
    putBad("http_response", "chunk-beyond-buffer",
           fromText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\nabc"));
}

// A drum slot of the new instance as the writer saves it, and the same slot written on a machine of
// the other byte order; the short file, a value that is no number and values far beyond 1 in
// "To IFX" and "Mute Group" among the regressions.
void drumSlotSeeds() {
    constexpr int drumChannel = 9;
    constexpr int slot = 3;
    tDrumSlotValues values{};
    for (int k = 0; k < prm::drumSlotSize; ++k)
        values[k] = fuzz::keeper().engine().getParam(
            prm::chanIndex(drumChannel, prm::drumSlotLocal(slot, prm::drumWave + k)));
    const std::string path = fuzz::userFolder() + "seed.pds";
    fuzz::check(writeDrumSlot(kavoStr(path.c_str()), values) == 0, "the drum-slot writer writes");
    const tBytes saved = readFile(path);
    put("drum_slot", "saved.pds", saved);
    put("drum_slot", "reversed.pds", drumSlotImage(values, tByteOrder::reversed));

    putBad("drum_slot", "short.pds", tBytes(saved.begin(), saved.end() - 1));
    tDrumSlotValues hostile = values;
    hostile[0] = std::numeric_limits<float>::quiet_NaN();
    hostile[1] = -std::numeric_limits<float>::infinity();
    hostile[prm::drumMuteGroup - prm::drumWave] = 100.0f;
    hostile[prm::drumToIFX - prm::drumWave] = 100.0f;
    putBad("drum_slot", "nan-and-100-in-to-ifx-and-mute-group.pds", drumSlotImage(hostile));
}

// Scala texts: equal temperament as the writer saves it, just intonation as ratios with comments
// after the values, a file with a byte-order mark and one with CR line ends. The regressions hold
// the pitches that are no finite number or ratio, a note count beyond any integer and a line
// longer than the reader keeps.
void scalaSeeds() {
    put("scala", "equal-temperament.scl", fromText(scalaText("equal-temperament.scl", tTuningScale{0, {}})));
    const auto lines = [](std::initializer_list<const char*> rows, const char* end) {
        std::string text;
        for (const char* row : rows)
            text += std::string(row) + end;
        return fromText(text);
    };
    put("scala", "just-intonation.scl",
        lines({"! just.scl", "!", "Just intonation", " 12", "!", "16/15", "9/8 major second", "6/5", "5/4",
               "4/3", "45/32", "3/2 fifth.", "8/5", "5/3", "9/5", "15/8", "2/1"},
              "\n"));
    tBytes bom = {0xEF, 0xBB, 0xBF};
    const tBytes five =
        lines({"! five.scl", "Five", "5", "240.0", "498.04 ! fourth", "700.0", "960.0", "1200.0"}, "\r\n");
    bom.insert(bom.end(), five.begin(), five.end());
    put("scala", "byte-order-mark.scl", bom);
    put("scala", "cr-only.scl", lines({"! cr.scl", "CR only", "3", "100.0", "203.9", "300.0"}, "\r"));

    putBad("scala", "not-numbers.scl",
           lines({"! bad.scl", "", "99999999999", "0", "0/5", "-3/2", "3/-2", "1/0", "1e308", "99999999999/1",
                  "abc", "1e999", "nan", "inf", "-1e308.0"},
                 "\n"));
    putBad("scala", "long-line.scl", fromText("! long.scl\nLong\n1\n" + std::string(66000, '7') + ".0\n"));
}

// Skin colour files: the keys a skin sets, with comments, CR LF line ends, blanks and a repeated
// key. The regression holds a line one byte past the reader's bound.
void skinColourSeeds() {
    put("skin_colors", "skin.txt",
        fromText("; colours of a skin\nfont-default=FFFFFFFF\nfont-second=C0C0C0FF\nfont-glossy=FFFFFFFF\n"
                 "font-highlight=FFD000FF\nfont-disabled=808080FF\nback-default=101820FF\n"
                 "back-second=202830FF\nback-glossy=00000000\nback-highlight=303840FF\n"
                 "back-disabled=181818FF\ngray=7788AAFF\nred=EE1100FF\nolive=707010FF\n"));
    put("skin_colors", "comments-and-repeats.txt",
        fromText("\t font-default = 00FF00FF ; inline\r\n;back-default = 0\r\n\r\nno pair\r\n"
                 "a=b=c\r\n=empty key\r\nfont-default = 123\r\nlast=without line feed"));
    putBad("skin_colors", "line-past-the-bound.txt",
           fromText("font-default = " + std::string(kavoFileCFG::kMaxLineBytes, 'F') + "\n"));
}

// Image lists: a few names as a skins root lists them, with a shared "$" image, blanks, CR LF line
// ends and an empty line. The regression holds a line past the line bound and names past the count.
void imageListSeeds() {
    put("image_list", "images.lst", fromText("01-back-keyboard\n02-back-channel\n$logo\nknob-small\n"));
    put("image_list", "blanks.lst", fromText("  knob \r\n\r\n\t$logo\r\nfader@2x"));
    std::string many = std::string(kavo::kMaxImageListLine + 1, 'x') + "\n";
    for (int i = 0; i <= kavo::kMaxImageNames; ++i)
        many += std::to_string(i) + "\n";
    putBad("image_list", "long-line-and-too-many-names.lst", fromText(many));
}

// The manual's source: every element of its markup once, with a picture of a page the target
// offers, a note, CR LF line ends and a list item's continuation. The regressions: a byte that is
// no UTF-8, an element of no known kind and a picture of no known page.
void manualSourceSeeds() {
    put("manual_source", "every-element.txt",
        fromText("= The Manual\n\n# Chapter\n\nA paragraph\nover two lines.\n\n## Section\n\n"
                 "- one item\n  continued\n- another\n\n| head | cell |\n| a | b |\n\n"
                 "@picture melody The melody page\r\n%% a note\r\nGr\xC3\xBC\xC3\x9F\xE2\x99\xAA\n"));
    putBad("manual_source", "latin-1-byte.txt", fromText("# Chapter\n\nGr\xFC\xDF\n"));
    putBad("manual_source", "unknown-element.txt", fromText("# Chapter\n### Too deep\n"));
    putBad("manual_source", "unknown-page.txt", fromText("@picture nowhere Caption\n"));
}

// The start of a PNG file: its signature and the header chunk of width by height pixels, as much as
// the sizing reads, and a few bytes of what follows.
tBytes pngHead(uint32_t width, uint32_t height) {
    tBytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(side >> shift));
    const tBytes rest = {8, 6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Image headers within the bounds, among them the largest side; the regressions: a side of 0,
// a side past the bound, more pixels than the bound and a file that is no PNG.
void pngSizeSeeds() {
    put("png_size", "7x7.png", pngHead(7, 7));
    put("png_size", "largest-side.png", pngHead(kavo::kMaxImageSide, 1));
    putBad("png_size", "width-0.png", pngHead(0, 7));
    putBad("png_size", "side-past-the-bound.png", pngHead(kavo::kMaxImageSide + 1, 1));
    putBad("png_size", "pixels-past-the-bound.png", pngHead(4097, 4097));
    putBad("png_size", "not-a-png.png", fromText("GIF89a"));
}

// Preferences files as the store writes them, and one written by hand with lines it skips, a
// repeated key, escapes of no meaning and no last line feed.
void preferencesSeeds() {
    put("preferences", "written.prefs",
        fromText(osPreferencesFormat(
            {{"skin", "Default"}, {"a=b\\c", "x=y\\z\n\r"}, {"", "empty key"}, {"size", "200%"}})));
    put("preferences", "by-hand.prefs", fromText("no pair\n\nskin=Light\nskin=Dark\nodd\\q=\\t\\\nlast=1"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER REGRESSIONS-FOLDER\n", argv[0]);
        return 2;
    }
    corpusRoot = argv[1];
    regressionRoot = argv[2];
    fuzz::setUpProcess(fuzz::allBanks);
    chunkSeeds();
    patchBankSeeds();
    wavetableBankSeeds();
    sampleBankSeeds();
    configSeeds();
    userBankSeeds();
    patchColorSeeds();
    controllerMapSeeds();
    drumSlotSeeds();
    smfSeeds();
    midiSeeds();
    scalaSeeds();
    skinColourSeeds();
    imageListSeeds();
    manualSourceSeeds();
    pngSizeSeeds();
    preferencesSeeds();
    seqFileSeeds();
    httpResponseSeeds();
    return 0;
}
