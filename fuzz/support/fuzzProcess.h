#pragma once

// What every fuzz target shares: the process it runs in, the instances it drives and the way it
// reports. A target hands one input to one reader of outside data and checks what the reader left
// behind; a violation aborts, so that the fuzzer saves the input and the replay fails.
//
// The process runs in one temporary folder that serves as application and user root, never in
// the real folders. Error boxes are answered at once, log lines below warnings are dropped and the
// log file is off: a fuzzer runs thousands of inputs a second.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class Ondrix;
class VstEventList;
struct AEffect;

namespace fuzz {

// The files of the generated default sound set that the application folder holds.
enum tSoundSetPart : unsigned {
    noBanks = 0,
    sampleBanks = 1u << 0,
    wavetableBanks = 1u << 1,
    patchBanks = 1u << 2,
    allBanks = sampleBanks | wavetableBanks | patchBanks,
};

class tInstance;

// Prepares the process on the first call (later calls do nothing): the temporary folder with the
// given parts of the default sound set, the alert handler, the log filter; then builds the
// instance kept for the whole process (keeper()), which loads the process-wide data, and returns it.
tInstance& setUpProcess(unsigned soundSetParts);

// The application and the user folder of the instrument, each ending in "/".
const std::string& appFolder();
const std::string& userFolder();

// Writes the input as a file; a harness that cannot write its own folder aborts.
void writeFile(const std::string& path, const uint8_t* data, std::size_t size);
// Removes every file and folder inside the folder, keeping the folder.
void emptyFolder(const std::string& folder);

// For a reader that refuses a text past a byte bound: the text with line feeds added up to one
// byte past the bound (inputs of every 16th size) or up to it (every 64th size), else nothing. Not
// for every input: a whole megabyte each is slow in the sanitizer build.
std::optional<std::string> paddedToBound(const std::string& text, unsigned long long bound);

// One instrument built through the plug-in's entry point with a host of our own, as a host builds
// one: opened, given a sample rate of 48,000 Hz and blocks of 64 samples, and resumed. Closed when
// the object goes. The first one of the process loads the process-wide banks.
class tInstance {
public:
    tInstance();
    ~tInstance();
    tInstance(const tInstance&) = delete;
    tInstance& operator=(const tInstance&) = delete;

    Ondrix& engine() { return *instrument; }
    AEffect& effect() { return *record; }
    // The host's requests through the plug-in's dispatcher.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // Hands the event list over and renders one block of `frames` samples (at most 64) into the
    // four outputs; each output's samples must be finite.
    void processEvents(VstEventList& events);
    void render(int32_t frames);

    // Keeps what the instance holds now as its fresh state: its program and MIDI controllers, the
    // configuration, the controller tables and the host automation map of the process.
    void keepAsFresh();
    // Brings the instance back to the state kept, as if it had just been opened: the program
    // restored through the host's chunk when an input changed it (a full restore costs as much as
    // opening an instance), every sound and effect tail silenced, the MIDI controllers as they were,
    // the song position and the random source back at their start; the configuration, the
    // controller tables and the host automation map as they were.
    void backToFresh();

private:
    class tHost;
    struct tFresh;
    tHost* host;
    AEffect* record;
    Ondrix* instrument;
    tFresh* fresh = nullptr;
};

// The instance made once per process, which holds the process-wide data; never closed.
tInstance& keeper();

// Reports a broken invariant with the input's target and aborts.
[[noreturn]] void fail(const char* what);
inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// The reader's verdict on one input, for the replay driver's count: it accepted the input (read
// it, whole or in part) or refused it (its error result).
void noteVerdict(bool accepted);
struct tVerdicts {
    long long accepted = 0;
    long long refused = 0;
};
tVerdicts verdicts();

} // namespace fuzz
