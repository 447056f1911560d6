/*
 * Sets up the fuzzing process once: a temporary folder holds the application and user roots and
 * the chosen sound-set banks, alerts are answered at once, and only warning-level log lines reach
 * stdout. keeper() then builds the one lasting instance. tInstance drives the plug-in through a
 * small local host in the order a host uses: open, sample rate, block size, resume. keepAsFresh
 * records the state so that backToFresh can restore it between inputs. appFolder, userFolder and
 * noteVerdict read the process record without checking it, so setUpProcess must run first.
 */
#include "fuzz/support/fuzzProcess.h"

#include "framework/core/kavoLog.h"
#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/syncConfig.h"
#include "platform/os/osAlert.h"
#include "platform/vst24/VstEventList.h"
#include "platform/vst24/VstHost.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/soundSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

struct tProcess {
    tTempFolder temp;
    std::string app;
    std::string user;
    tVerdicts verdicts;
};

// Stays null until setUpProcess runs; verdicts() treats null as zero counts, and setUpProcess
// treats non-null as already set up.
tProcess* process = nullptr;

// Used for the block size given to the plug-in, for the limit in render and for the size of its
// buffers, so these three always agree.
constexpr int32_t blockSize = 64;
constexpr int numOutputs = 4;

// Warnings, errors and fatal errors pass; progress and traces would cost more than the readers.
bool worthShowing(const char* line) {
    for (const char* prefix : {_logPrefix[3], _logPrefix[4], _logPrefix[5]})
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Every instance names the log file again when it is built; the fuzzer writes none.
void stopLogFile() {
    const kavoStr none;
    __logBegin(&none);
}

// Files in memory where the machine has a memory file system: every input is written to a file,
// and a disk would make the fuzzer wait for it.
void preferMemoryFolder() {
    std::error_code error;
    // The overwrite flag replaces any TMPDIR already set; the directory must also be writable,
    // since every input is written there.
    if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
}

} // namespace

tInstance& setUpProcess(unsigned soundSetParts) {
    // A repeated call returns the same instance and ignores a different soundSetParts.
    if (process) return keeper();
    // Runs before the tProcess is created, so the temporary folder is made under the memory
    // folder.
    preferMemoryFolder();
    process = new tProcess;
    process->app = process->temp.file("app/Kestrova/Ondrix/");
    process->user = process->temp.file("user/Kestrova/Ondrix/");
    fs::create_directories(process->app);
    fs::create_directories(process->user);
    // The temporary folder goes with the process when it ends normally; a crash leaves it for
    // whoever looks at the crash.
    std::atexit([] {
        delete process;
        process = nullptr;
    });

    const std::pair<unsigned, const char*> kinds[] = {
        {sampleBanks, ".smp"}, {wavetableBanks, ".wvt"}, {patchBanks, ".pth"}};
    for (const tSoundSetFile& file : soundSetFiles()) {
        for (const auto& [part, extension] : kinds) {
            // A file is written only when its part's bit is set and its name has that part's
            // extension; with noBanks nothing is written.
            if ((soundSetParts & part) && file.name.ends_with(extension))
                writeFile(process->app + file.name, file.image.data(), file.image.size());
        }
    }

    osSetAlertHandler([](const OsAlertRequest&) { return kOsAlertFirstButton; });
    _logSetSink([](const char* line) {
        if (worthShowing(line)) std::fputs(line, stdout);
    });
    // The log file is switched off here for the process and again in each instance's constructor,
    // because building an instance names the log file anew.
    stopLogFile();
    return keeper();
}

const std::string& appFolder() {
    return process->app;
}

const std::string& userFolder() {
    return process->user;
}

void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // The stream is checked after close, so a failure to flush also aborts.
    if (!out) fail(("cannot write " + path).c_str());
}

std::optional<std::string> paddedToBound(const std::string& text, unsigned long long bound) {
    const std::size_t size = text.size();
    // With a bound of 1000: a text of 17 bytes (17 % 16 == 1) grows to 1001 line feeds' worth, one
    // past the bound; 64 bytes grows to exactly 1000; 20 bytes gives nothing. An empty text counts
    // as a multiple of 64 and is padded to the bound.
    if (size >= bound || (size % 16 != 1 && size % 64 != 0)) return std::nullopt;
    std::string padded = text;
    padded.resize(static_cast<std::size_t>(bound) + (size % 16 == 1 ? 1 : 0), '\n');
    return padded;
}

void emptyFolder(const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        fs::remove_all(entry.path(), error);
}

// ---- Instances ---------------------------------------------------------------------------------

// Answers the plug-in as a plain host does: its interface version, MIDI wanted, no time
// information (120 beats per minute, 4/4).
class tInstance::tHost final : public VstHost {
public:
    ~tHost() override { unload(); }

protected:
    // Other opcodes, including any request for time information, get 0.
    intptr_t hostCall(int32_t opcode, int32_t, intptr_t, void*, float) override {
        switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterWantMidi:
            return 1;
        default:
            return 0;
        }
    }
};

tInstance::tInstance() : host(new tHost) {
    if (!host->loadLinked(&vstEnterPlugin, "Ondrix")) fail(("no instance: " + host->error()).c_str());
    stopLogFile();
    record = host->effect();
    // The effect record's object is the AudioEffect, which is downcast to Ondrix.
    instrument = static_cast<Ondrix*>(static_cast<AudioEffect*>(record->object));
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
}

struct tInstance::tFresh {
    std::vector<uint8_t> chunk;
    tProgram program;
    tChanMIDI controllers[numChannels];
    tConfig configuration;
    tAutomationMaps maps;
};

tInstance::~tInstance() {
    delete host;
    delete fresh;
}

void tInstance::keepAsFresh() {
    if (!fresh) fresh = new tFresh;
    void* data = nullptr;
    // Index 1 asks for the current program's chunk rather than the whole bank.
    const intptr_t size = dispatch(effGetChunk, 1, 0, &data);
    check(size == static_cast<intptr_t>(tProgram::size) && data, "a saved chunk is one record");
    fresh->chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    std::memcpy(&fresh->program, instrument->getCurProgram(), sizeof fresh->program);
    std::memcpy(fresh->controllers, instrument->chanMIDI, sizeof fresh->controllers);
    instrument->getConfigValue(&fresh->configuration);
    // The lock is held until the function returns, so the maps are copied as one consistent set.
    kavoSyncScope hold(syncConfig);
    copyAutomationMaps(fresh->maps);
}

void tInstance::backToFresh() {
    check(fresh != nullptr, "a fresh state was kept");
    {
        kavoSyncScope hold(syncConfig);
        config = fresh->configuration;
        installAutomationMaps(fresh->maps);
    }
    // Compares the programs byte for byte; only a changed program pays for a chunk restore.
    if (std::memcmp(instrument->getCurProgram(), &fresh->program, sizeof fresh->program) != 0) {
        const intptr_t restored =
            dispatch(effSetChunk, 1, static_cast<intptr_t>(fresh->chunk.size()), fresh->chunk.data());
        check(restored == 1, "the fresh chunk restores");
    }
    instrument->allSoundOff(-1, false);
    std::memcpy(instrument->chanMIDI, fresh->controllers, sizeof fresh->controllers);
    instrument->ownPPQ = 0.0;
    instrument->randomSource = tRandomSource{};
}

intptr_t tInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return host->dispatch(opcode, index, value, ptr, opt);
}

void tInstance::processEvents(VstEventList& events) {
    dispatch(effProcessEvents, 0, 0, events.list());
}

void tInstance::render(int32_t frames) {
    check(frames > 0 && frames <= blockSize, "a block of 1..64 samples");
    // Zeroed buffers; the plug-in gets no inputs, only these four outputs.
    float buffers[numOutputs][blockSize]{};
    float* outputs[numOutputs] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    record->processReplacing(record, nullptr, outputs, frames);
    for (const auto& output : buffers)
        for (int32_t i = 0; i < frames; ++i)
            check(std::isfinite(output[i]), "rendered samples are finite");
}

tInstance& keeper() {
    // Built on the first call and never deleted, so the instance that holds the process-wide data
    // lives until the process ends.
    static tInstance* const instance = new tInstance;
    return *instance;
}

// ---- Reports -----------------------------------------------------------------------------------

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void noteVerdict(bool accepted) {
    // Adds one to exactly one of the two counters.
    ++(accepted ? process->verdicts.accepted : process->verdicts.refused);
}

tVerdicts verdicts() {
    return process ? process->verdicts : tVerdicts{};
}

} // namespace fuzz
