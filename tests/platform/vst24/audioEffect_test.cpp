// The plug-in side of the interface layer, driven through the plug-in record as a host drives it.
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/AudioEffectX.h"
#include "platform/vst24/VstEventList.h"
#include "platform/vst24/vstText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- A host that records the plug-in's calls ----------------------------------------------------

struct HostCall {
    // One entry per call the plug-in makes to the host, keeping every argument slot so a test can
    // check which slot each value travelled in.
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// calls keeps the plug-in's calls in order; answer is returned to every call, and the plug-in
// reads it as each call defines.
struct FakeHost {
    std::vector<HostCall> calls;
    intptr_t answer = 0;
    const char* textAnswer = nullptr; // written unbounded into the plug-in's text buffers
};

// The callback carries no user pointer, so it reaches the current test's host through this global,
// which SetUp sets and TearDown clears.
FakeHost* fakeHost = nullptr;

// The call is recorded before the answer, so it shows up even when the answer is 0. The copy into
// ptr has no bound, so HostTextsAreCutWhateverTheHostWrites passes only if the layer gives the
// host a buffer of its own rather than the caller's.
intptr_t fakeHostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    fakeHost->calls.push_back({opcode, index, value, ptr, opt});
    if (fakeHost->textAnswer && ptr) std::strcpy(static_cast<char*>(ptr), fakeHost->textAnswer);
    return fakeHost->answer;
}

// ---- A plug-in that records which method each request reached -----------------------------------

std::string longText() {
    // 200 characters, longer than every text limit tested, so each copy must be cut by the layer.
    return std::string(200, 'x');
}

// Every override logs one line through note and returns a fixed value, so a test can check both
// which method a dispatcher request reached and that its answer came back. The constructor asks
// for 8 programs and 16 parameters, which the record test reads back, and declares no inputs and
// two outputs, which the process tests rely on.
class Probe : public AudioEffectX {
public:
    Probe(audioMasterCallback host, std::vector<std::string>& log, bool* deleted = nullptr)
        : AudioEffectX(host, 8, 16), log(log), deleted(deleted) {
        setNumInputs(0);
        setNumOutputs(2);
    }
    ~Probe() override {
        if (deleted) *deleted = true;
    }

    // When false, the text getters still write their text but report failure, so the layer must
    // then leave the host's buffer alone.
    bool answerTexts = true;
    std::string text = "Probe";
    // The size getChunk reports; at 0 or below it hands out a null pointer instead of the member
    // buffer.
    int32_t chunkSize = 12;

    void open() override { note("open"); }
    void close() override { note("close"); }
    void suspend() override { note("suspend"); }
    void resume() override { note("resume"); }
    // Calls the base, so getSampleRate shows every rate the layer passed on;
    // HostileSampleRatesAreIgnored depends on this.
    void setSampleRate(float rate) override {
        note("setSampleRate(", rate, ")");
        AudioEffect::setSampleRate(rate);
    }
    void setBlockSize(int32_t size) override { note("setBlockSize(", size, ")"); }
    // Writes 1.0 into both outputs, so a test can see the block ran over every frame.
    void processReplacing(float**, float** outputs, int32_t frames) override {
        note("processReplacing(", frames, ")");
        for (int32_t i = 0; i < frames; ++i)
            outputs[0][i] = outputs[1][i] = 1.0f;
    }
    void process(float**, float**, int32_t frames) override { note("process(", frames, ")"); }
    void blockRefused() override { note("blockRefused"); }
    void setProgram(int32_t program) override { note("setProgram(", program, ")"); }
    int32_t getProgram() override {
        note("getProgram");
        return 7;
    }
    void setProgramName(const char* name) override { note("setProgramName(", name, ")"); }
    void getProgramName(char* out) override {
        note("getProgramName");
        std::strcpy(out, text.c_str());
    }
    bool copyProgram(int32_t destination) override {
        note("copyProgram(", destination, ")");
        return true;
    }
    void setParameter(int32_t index, float value) override { note("setParameter(", index, ",", value, ")"); }
    float getParameter(int32_t index) override {
        note("getParameter(", index, ")");
        return 0.75f;
    }
    void getParameterLabel(int32_t index, char* out) override {
        note("getParameterLabel(", index, ")");
        std::strcpy(out, text.c_str());
    }
    void getParameterDisplay(int32_t index, char* out) override {
        note("getParameterDisplay(", index, ")");
        std::strcpy(out, text.c_str());
    }
    void getParameterName(int32_t index, char* out) override {
        note("getParameterName(", index, ")");
        std::strcpy(out, text.c_str());
    }
    // At the default size data points at the 12-byte member buffer, and the returned size becomes
    // the dispatcher's answer.
    int32_t getChunk(void** data, bool isPreset) override {
        note("getChunk(", isPreset ? "program" : "bank", ")");
        *data = chunkSize > 0 ? chunk : nullptr;
        return chunkSize;
    }
    int32_t setChunk(const void*, int32_t size, bool isPreset) override {
        note("setChunk(", size, ",", isPreset ? "program" : "bank", ")");
        return 1;
    }
    int32_t processEvents(const VstEvents* events) override {
        note("processEvents(", events->numEvents, ")");
        return 1;
    }
    bool canParameterBeAutomated(int32_t index) override {
        note("canParameterBeAutomated(", index, ")");
        return true;
    }
    bool string2parameter(int32_t index, const char* in) override {
        note("string2parameter(", index, ",", in, ")");
        return true;
    }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* out) override {
        note("getProgramNameIndexed(", category, ",", index, ")");
        std::strcpy(out, text.c_str());
        return answerTexts;
    }
    bool getInputProperties(int32_t index, VstPinProperties* pin) override {
        note("getInputProperties(", index, ")");
        std::memset(pin->label, 'L', sizeof(pin->label)); // unterminated: the layer must end it
        return true;
    }
    bool getOutputProperties(int32_t index, VstPinProperties* pin) override {
        note("getOutputProperties(", index, ")");
        std::strcpy(pin->label, "out");
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        return true;
    }
    bool getEffectName(char* out) override {
        note("getEffectName");
        std::strcpy(out, text.c_str());
        return answerTexts;
    }
    bool getVendorString(char* out) override {
        note("getVendorString");
        std::strcpy(out, text.c_str());
        return answerTexts;
    }
    bool getProductString(char* out) override {
        note("getProductString");
        std::strcpy(out, text.c_str());
        return answerTexts;
    }
    int32_t getVendorVersion() override {
        note("getVendorVersion");
        return 1470;
    }
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override {
        note("vendorSpecific(", index, ",", value, ",", ptr ? "ptr" : "null", ",", opt, ")");
        return 5;
    }
    int32_t canDo(const char* in) override {
        note("canDo(", in, ")");
        return 1;
    }
    bool keysRequired() override {
        note("keysRequired");
        return true;
    }
    bool beginSetProgram() override {
        note("beginSetProgram");
        return true;
    }
    bool endSetProgram() override {
        note("endSetProgram");
        return true;
    }
    int32_t beginLoadBank(const VstPatchChunkInfo* info) override {
        note("beginLoadBank(", info->pluginUniqueID, ")");
        return 1;
    }
    int32_t beginLoadProgram(const VstPatchChunkInfo* info) override {
        note("beginLoadProgram(", info->pluginUniqueID, ")");
        return 1;
    }

    // The host calls, opened for the tests.
    using AudioEffect::setFlag;

private:
    // A fold expression streams every part into one line, so floats print in stream form: 96000.0f
    // prints as 96000 and 0.25f as 0.25, which the expected log lines use.
    template <typename... Parts> void note(const Parts&... parts) {
        std::ostringstream line;
        (line << ... << parts);
        log.push_back(line.str());
    }

    // Belongs to the fixture or the test; the Probe must not outlive it.
    std::vector<std::string>& log;
    // Optional; the destructor sets it, so a test can see effClose delete the object.
    bool* deleted;
    // Twelve zero bytes, matching chunkSize's default.
    char chunk[12] = {};
};

// Each test gets a new Probe built with the fixture's log, together with its record. TearDown
// deletes probe, so a test that deletes it itself must set probe to null first.
class AudioEffectTest : public ::testing::Test {
protected:
    void SetUp() override { fakeHost = &host; }
    void TearDown() override {
        delete probe;
        fakeHost = nullptr;
    }

    // Goes through the record's dispatcher pointer as a host would, never to the Probe directly.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }

    FakeHost host;
    std::vector<std::string> log;
    // Member order matters: host and log are declared earlier, so log exists when the Probe is
    // built, and record is initialised from probe, declared just above it.
    Probe* probe = new Probe(fakeHostCallback, log);
    AEffect* record = probe->getAeffect();
};

// ---- The record -------------------------------------------------------------------------------------

TEST_F(AudioEffectTest, RecordCarriesTheMagicNumberCountsAndTheObject) {
    EXPECT_EQ(record->magic, 0x56737450); // "VstP"
    EXPECT_EQ(record->numPrograms, 8);
    EXPECT_EQ(record->numParams, 16);
    EXPECT_EQ(record->object, probe);
    EXPECT_EQ(record->resvd1, 0);
    EXPECT_EQ(record->resvd2, 0);
    EXPECT_TRUE(record->flags & effFlagsCanReplacing);
    // vstFourCC puts the first character in the high byte: Z, M, K and T are 0x5A, 0x4D, 0x4B and
    // 0x54, giving 0x5A4D4B54.
    probe->setUniqueID(vstFourCC('Z', 'M', 'K', 'T'));
    EXPECT_EQ(record->uniqueID, 0x5A4D4B54);
}

// The category is worked out from the flag when asked, so toggling isSynth changes the next
// effGetPlugCategory answer.
TEST_F(AudioEffectTest, CategoryFollowsTheSynthesizerFlag) {
    probe->isSynth(true);
    EXPECT_TRUE(record->flags & effFlagsIsSynth);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
    probe->isSynth(false);
    EXPECT_FALSE(record->flags & effFlagsIsSynth);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
}

// ---- Requests reach their methods with their argument slots ------------------------------------------

enum class Arg { None, OutText, InText, Events, Chunk, ChunkData, Pin, PatchInfo };

// One dispatcher request: the slots to send, which kind of pointer to pass, the only log line the
// Probe may write and the value the dispatcher must return.
struct RequestCase {
    const char* name;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    Arg arg;
    std::string reached;
    intptr_t answer;
};

TEST_F(AudioEffectTest, EveryRequestReachesItsMethodWithItsArgumentSlots) {
    // The cases pin slots that are easy to mix up: effSetProgram reads the program from value, so
    // index 9 is ignored; effGetProgramNameIndexed takes the category from value and the index
    // from index, logged as (-1,2); a non-zero index makes effGetChunk ask for a program chunk;
    // effKeysRequired answers 0 when the plug-in says true. The large numbers are four-character
    // codes in decimal: host is 0x686F7374, or 1752134516, and ZMKT is 0x5A4D4B54, or 1515014996.
    const RequestCase cases[] = {
        {"open", effOpen, 0, 0, 0, Arg::None, "open", 0},
        {"set program from value", effSetProgram, 9, 3, 0, Arg::None, "setProgram(3)", 0},
        {"get program", effGetProgram, 0, 0, 0, Arg::None, "getProgram", 7},
        {"set program name", effSetProgramName, 0, 0, 0, Arg::InText, "setProgramName(phrase)", 1},
        {"get program name", effGetProgramName, 0, 0, 0, Arg::OutText, "getProgramName", 1},
        {"parameter label from index", effGetParamLabel, 5, 0, 0, Arg::OutText, "getParameterLabel(5)", 1},
        {"parameter display", effGetParamDisplay, 6, 0, 0, Arg::OutText, "getParameterDisplay(6)", 1},
        {"parameter name", effGetParamName, 7, 0, 0, Arg::OutText, "getParameterName(7)", 1},
        {"sample rate from opt", effSetSampleRate, 0, 0, 96000.0f, Arg::None, "setSampleRate(96000)", 0},
        {"block size from value", effSetBlockSize, 0, 256, 0, Arg::None, "setBlockSize(256)", 0},
        {"mains off suspends", effMainsChanged, 0, 0, 0, Arg::None, "suspend", 0},
        {"mains on resumes", effMainsChanged, 0, 1, 0, Arg::None, "resume", 0},
        {"program chunk from index", effGetChunk, 1, 0, 0, Arg::Chunk, "getChunk(program)", 12},
        {"bank chunk", effGetChunk, 0, 0, 0, Arg::Chunk, "getChunk(bank)", 12},
        {"set chunk size from value", effSetChunk, 0, 12, 0, Arg::ChunkData, "setChunk(12,bank)", 1},
        {"events", effProcessEvents, 0, 0, 0, Arg::Events, "processEvents(2)", 1},
        {"can be automated", effCanBeAutomated, 9, 0, 0, Arg::None, "canParameterBeAutomated(9)", 1},
        {"string to parameter", effString2Parameter, 4, 0, 0, Arg::InText, "string2parameter(4,phrase)", 1},
        {"program name indexed", effGetProgramNameIndexed, 2, -1, 0, Arg::OutText,
         "getProgramNameIndexed(-1,2)", 1},
        {"copy program to index", effCopyProgram, 5, 0, 0, Arg::None, "copyProgram(5)", 1},
        {"input pin", effGetInputProperties, 1, 0, 0, Arg::Pin, "getInputProperties(1)", 1},
        {"output pin", effGetOutputProperties, 3, 0, 0, Arg::Pin, "getOutputProperties(3)", 1},
        {"effect name", effGetEffectName, 0, 0, 0, Arg::OutText, "getEffectName", 1},
        {"vendor", effGetVendorString, 0, 0, 0, Arg::OutText, "getVendorString", 1},
        {"product", effGetProductString, 0, 0, 0, Arg::OutText, "getProductString", 1},
        {"vendor version", effGetVendorVersion, 0, 0, 0, Arg::None, "getVendorVersion", 1470},
        {"vendor specific keeps every slot", effVendorSpecific, vstFourCC('h', 'o', 's', 't'), 42, 3.0f,
         Arg::OutText, "vendorSpecific(1752134516,42,ptr,3)", 5},
        {"vendor specific with null", effVendorSpecific, 1, 2, 0.5f, Arg::None,
         "vendorSpecific(1,2,null,0.5)", 5},
        {"can do", effCanDo, 0, 0, 0, Arg::InText, "canDo(phrase)", 1},
        {"keys required is inverted", effKeysRequired, 0, 0, 0, Arg::None, "keysRequired", 0},
        {"begin set program", effBeginSetProgram, 0, 0, 0, Arg::None, "beginSetProgram", 1},
        {"end set program", effEndSetProgram, 0, 0, 0, Arg::None, "endSetProgram", 1},
        {"begin load bank", effBeginLoadBank, 0, 0, 0, Arg::PatchInfo, "beginLoadBank(1515014996)", 1},
        {"begin load program", effBeginLoadProgram, 0, 0, 0, Arg::PatchInfo, "beginLoadProgram(1515014996)",
         1},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pointer target is rebuilt for each case, so no case can see another case's output.
        char outText[kVstTextScratchSize] = {};
        char inText[] = "phrase";
        VstEventList events;
        const uint8_t note[3] = {0x90, 60, 100};
        // Two events, so the events case must log processEvents(2).
        events.addMidi(0, note, 3);
        events.addMidi(10, note, 3);
        void* chunk = nullptr;
        char chunkData[12] = {};
        VstPinProperties pin{};
        // info carries the ZMKT id, which the load cases expect in their log line.
        VstPatchChunkInfo info{1, vstFourCC('Z', 'M', 'K', 'T'), 1, 1, {}};
        // Indexed by the Arg value, so this order must follow the order of the Arg enumerators.
        void* const pointers[] = {nullptr, outText, inText, events.list(), &chunk, chunkData, &pin, &info};

        log.clear();
        // Each request must reach exactly one method: the log may hold only the expected line.
        EXPECT_EQ(dispatch(c.opcode, c.index, c.value, pointers[static_cast<int>(c.arg)], c.opt), c.answer);
        EXPECT_EQ(log, std::vector<std::string>{c.reached});
    }
}

TEST_F(AudioEffectTest, PointerRequestsRefuseANullPointerWithoutReachingThePlugin) {
    // With a null pointer every request that needs one must answer without calling the Probe: the
    // load requests answer -1, all others 0. value is 12, so the chunk request has a usable size
    // and is refused only for the pointer.
    const std::pair<int32_t, intptr_t> refused[] = {
        {effSetProgramName, 0},     {effGetProgramName, 0},
        {effGetParamLabel, 0},      {effGetParamDisplay, 0},
        {effGetParamName, 0},       {effGetChunk, 0},
        {effSetChunk, 0},           {effProcessEvents, 0},
        {effString2Parameter, 0},   {effGetProgramNameIndexed, 0},
        {effGetInputProperties, 0}, {effGetOutputProperties, 0},
        {effGetEffectName, 0},      {effGetVendorString, 0},
        {effGetProductString, 0},   {effCanDo, 0},
        {effEditGetRect, 0},        {effEditOpen, 0},
        {effBeginLoadBank, -1},     {effBeginLoadProgram, -1},
    };
    for (const auto& [opcode, answer] : refused) {
        SCOPED_TRACE(opcode);
        EXPECT_EQ(dispatch(opcode, 0, 12, nullptr), answer);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(AudioEffectTest, ChunkRequestsRefuseEmptyAnswersAndImpossibleSizes) {
    char data[4] = {};
    // Zero, a negative size and one past INT32_MAX, which would not fit the int32_t size setChunk
    // takes, are all refused before the Probe is reached.
    for (intptr_t size : {intptr_t{0}, intptr_t{-1}, intptr_t{INT32_MAX} + 1})
        EXPECT_EQ(dispatch(effSetChunk, 0, size, data), 0) << size;
    EXPECT_TRUE(log.empty());

    void* chunk = data; // stale on entry: the host must get null back
    // With chunkSize 0 getChunk hands out null, so the dispatcher must answer 0 and overwrite the
    // host's stale pointer.
    probe->chunkSize = 0;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
}

TEST_F(AudioEffectTest, TextsReachTheHostCutToTheirSizeAndTerminated) {
    probe->text = longText();
    // Each size is the buffer length the layer allows for that text, terminator included. With a
    // 200-character text the program name comes back as 23 characters with the terminator at
    // offset 23, and the bytes from 24 on must still be '#'.
    const std::pair<int32_t, std::size_t> limits[] = {
        {effGetProgramName, 24},  {effGetProgramNameIndexed, 24}, {effGetParamLabel, 32},
        {effGetParamDisplay, 32}, {effGetParamName, 32},          {effGetEffectName, 33},
        {effGetVendorString, 65}, {effGetProductString, 65},
    };
    for (const auto& [opcode, size] : limits) {
        SCOPED_TRACE(opcode);
        char buffer[300];
        std::memset(buffer, '#', sizeof(buffer));
        dispatch(opcode, 0, -1, buffer);
        EXPECT_EQ(std::strlen(buffer), size - 1);
        EXPECT_EQ(std::string(buffer + size, buffer + sizeof(buffer)),
                  std::string(sizeof(buffer) - size, '#'));
    }
}

TEST_F(AudioEffectTest, ATextTheHostIsNotGivenLeavesItsBufferAsItWas) {
    // The Probe writes its text but returns false, so the layer must answer 0 and copy nothing; 65
    // bytes is the largest of the limits above.
    probe->answerTexts = false;
    for (int32_t opcode :
         {effGetEffectName, effGetVendorString, effGetProductString, effGetProgramNameIndexed}) {
        char buffer[65] = "host's own";
        EXPECT_EQ(dispatch(opcode, 0, 0, buffer), 0);
        EXPECT_STREQ(buffer, "host's own");
    }
}

TEST_F(AudioEffectTest, PinLabelsAreTerminatedForTheHost) {
    VstPinProperties pin;
    // The '#' fill leaves no terminator anywhere in the struct, so the input label, which the
    // Probe fills completely, must still come back one character shorter than the field.
    std::memset(&pin, '#', sizeof(pin));
    EXPECT_EQ(dispatch(effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_EQ(std::strlen(pin.label), sizeof(pin.label) - 1);
    EXPECT_EQ(dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "out");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
}

// Uses its own Probe because effClose deletes the object after calling close; closing the
// fixture's probe would have TearDown delete it a second time.
TEST_F(AudioEffectTest, CloseAnswersThenDeletesTheObject) {
    bool deleted = false;
    auto* closing = new Probe(fakeHostCallback, log, &deleted);
    AEffect* closingRecord = closing->getAeffect();
    // The answer 1 comes back after close ran, although the object is already gone.
    EXPECT_EQ(closingRecord->dispatcher(closingRecord, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(AudioEffectTest, HostileSampleRatesAreIgnored) {
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // Zero, a negative rate, NaN and infinity must each leave the stored rate at the 48000 set
    // first.
    for (float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_EQ(probe->getSampleRate(), 48000.0f);
}

// ---- The audio and parameter slots ----------------------------------------------------------------------

TEST_F(AudioEffectTest, ParameterSlotsReachTheirMethods) {
    // The record's parameter slots go straight to the Probe; getParameter returns the Probe's
    // fixed 0.75, not the 0.25 just set.
    record->setParameter(record, 3, 0.25f);
    EXPECT_EQ(record->getParameter(record, 3), 0.75f);
    EXPECT_EQ(log, (std::vector<std::string>{"setParameter(3,0.25)", "getParameter(3)"}));
}

TEST_F(AudioEffectTest, ProcessSlotsRefuseMissingBuffersAndNegativeLengths) {
    float left[8] = {}, right[8] = {};
    float* both[] = {left, right};
    float* oneMissing[] = {left, nullptr};
    // A block is refused when the output array is null, when a declared output channel is null, or
    // when the frame count is negative; for double processing the same checks apply. Null inputs
    // are allowed here only because the Probe declares no inputs.
    record->processReplacing(record, nullptr, nullptr, 8);
    record->processReplacing(record, nullptr, oneMissing, 8);
    record->processReplacing(record, nullptr, both, -1);
    record->process(record, nullptr, oneMissing, 8);
    double* noDoubles[] = {nullptr, nullptr};
    record->processDoubleReplacing(record, nullptr, noDoubles, 8);
    // Each refused block is still a block the host asked for: the object is told it is over.
    EXPECT_EQ(log, std::vector<std::string>(5, "blockRefused"));

    log.clear();
    record->processReplacing(record, nullptr, both, 8);
    record->process(record, nullptr, both, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"processReplacing(8)", "process(4)"}));
    // right[7] shows that all 8 frames of the second channel were written.
    EXPECT_EQ(right[7], 1.0f);

    // An input the record declares must be there too.
    probe->setNumInputs(1);
    log.clear();
    // inputs is still null, so declaring one input turns the same call into a refusal.
    record->processReplacing(record, nullptr, both, 8);
    EXPECT_EQ(log, (std::vector<std::string>{"blockRefused"}));
}

TEST_F(AudioEffectTest, DoubleProcessingWritesSilenceUnlessOverridden) {
    double left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
    double* outputs[] = {left, right};
    // The Probe does not override double processing, so the base runs and must write zeros over
    // the 1s; each pair of samples must sum to 0.
    record->processDoubleReplacing(record, nullptr, outputs, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(left[i] + right[i], 0.0) << i;
}

TEST_F(AudioEffectTest, SlotsRefuseARecordThatIsNotOneOfOurs) {
    // A copy of the record with magic cleared, and a null record, must both be refused by every
    // slot without reaching the Probe, even though the copy's object field still points at it.
    AEffect forged = *record;
    forged.magic = 0;
    EXPECT_EQ(forged.dispatcher(&forged, effGetVendorVersion, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(forged.dispatcher(nullptr, effGetVendorVersion, 0, 0, nullptr, 0), 0);
    forged.setParameter(&forged, 0, 1.0f);
    EXPECT_EQ(forged.getParameter(nullptr, 0), 0.0f);
    EXPECT_TRUE(log.empty());
}

// ---- Calls to the host ------------------------------------------------------------------------------------

TEST_F(AudioEffectTest, HostCallsCarryTheirArgumentSlots) {
    struct HostCase {
        const char* name;
        std::function<void()> call;
        int32_t opcode, index;
        intptr_t value;
        float opt;
    };
    // The cases pin the slots of each host call: wantEvents sends 1 in value; isOutputConnected
    // sends value 1 and isInputConnected value 0, each with the pin in index;
    // setParameterAutomated puts the value in opt; sizeWindow puts the width in index and the
    // height in value.
    const HostCase cases[] = {
        {"want MIDI", [&] { probe->wantEvents(); }, audioMasterWantMidi, 0, 1, 0},
        {"time info", [&] { probe->getTimeInfo(0x602); }, audioMasterGetTime, 0, 0x602, 0},
        {"output connected", [&] { probe->isOutputConnected(3); }, audioMasterPinConnected, 3, 1, 0},
        {"input connected", [&] { probe->isInputConnected(1); }, audioMasterPinConnected, 1, 0, 0},
        {"automate", [&] { probe->setParameterAutomated(5, 0.25f); }, audioMasterAutomate, 5, 0, 0.25f},
        {"begin edit", [&] { probe->beginEdit(7); }, audioMasterBeginEdit, 7, 0, 0},
        {"end edit", [&] { probe->endEdit(7); }, audioMasterEndEdit, 7, 0, 0},
        {"size window", [&] { probe->sizeWindow(640, 480); }, audioMasterSizeWindow, 640, 480, 0},
        {"version", [&] { probe->getMasterVersion(); }, audioMasterVersion, 0, 0, 0},
        {"vendor version", [&] { probe->getHostVendorVersion(); }, audioMasterGetVendorVersion, 0, 0, 0},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        c.call();
        // Each method must make exactly one host call.
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].opcode, c.opcode);
        EXPECT_EQ(host.calls[0].index, c.index);
        EXPECT_EQ(host.calls[0].value, c.value);
        EXPECT_EQ(host.calls[0].opt, c.opt);
    }
    EXPECT_EQ(log.back(), "setParameter(5,0.25)"); // automation sets the value as well
}

// Each call reads the host's answer in its own way: getTimeInfo as a pointer, isOutputConnected
// with 0 meaning connected, and beginEdit, endEdit, sizeWindow and wantEvents with non-zero
// meaning success.
TEST_F(AudioEffectTest, HostAnswersAreReadAsTheInterfaceDefinesThem) {
    VstTimeInfo time{};
    host.answer = reinterpret_cast<intptr_t>(&time);
    EXPECT_EQ(probe->getTimeInfo(0x602), &time);
    host.answer = 0;
    EXPECT_EQ(probe->getTimeInfo(0x602), nullptr);
    EXPECT_TRUE(probe->isOutputConnected(2)); // 0 means connected
    EXPECT_FALSE(probe->beginEdit(0));
    EXPECT_FALSE(probe->sizeWindow(10, 10));
    host.answer = 1;
    EXPECT_FALSE(probe->isOutputConnected(2));
    EXPECT_TRUE(probe->endEdit(0));
    EXPECT_TRUE(probe->sizeWindow(10, 10));
    EXPECT_TRUE(probe->wantEvents());
}

TEST_F(AudioEffectTest, HostTextsAreCutWhateverTheHostWrites) {
    const std::string overlong(200, 'h');
    // The fake host copies 200 bytes into whatever pointer it gets, so the caller must receive at
    // most 64 characters and a terminator: text[64] is 0 and text[65] keeps its '#'.
    host.textAnswer = overlong.c_str();
    host.answer = 1;
    char text[100];
    std::memset(text, '#', sizeof(text));
    EXPECT_TRUE(probe->getHostVendorString(text));
    EXPECT_EQ(std::strlen(text), 64u);
    EXPECT_EQ(text[65], '#');
    EXPECT_TRUE(probe->getHostProductString(text));
    EXPECT_EQ(std::strlen(text), 64u);
    EXPECT_NE(host.calls.back().ptr, text); // the host never writes the caller's buffer itself

    host.textAnswer = nullptr;
    host.answer = 0;
    // With no text and answer 0 the call fails and the caller's buffer is emptied rather than left
    // as it was.
    EXPECT_FALSE(probe->getHostVendorString(text));
    EXPECT_STREQ(text, "");
}

TEST(AudioEffectWithoutHost, CallsAnswerNothing) {
    std::vector<std::string> log;
    // With a null callback each host query answers as if the host returned 0, so isOutputConnected
    // reports true and a text query empties the caller's buffer, while setParameterAutomated still
    // sets the parameter.
    Probe probe(nullptr, log);
    EXPECT_EQ(probe.getMasterVersion(), 0);
    EXPECT_EQ(probe.getTimeInfo(0x602), nullptr);
    EXPECT_FALSE(probe.wantEvents());
    EXPECT_FALSE(probe.beginEdit(1));
    EXPECT_TRUE(probe.isOutputConnected(3));
    char text[65] = "x";
    EXPECT_FALSE(probe.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    probe.setParameterAutomated(1, 0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"setParameter(1,0.5)"});
}

// ---- The editor
// ---------------------------------------------------------------------------------------------

class ProbeEditor : public AEffEditor {
public:
    // Logs each editor call and flags its own deletion, so the test can see that deleting the
    // effect deletes the editor. open and close call the base, so getSystemWindow and isOpen
    // follow them.
    ProbeEditor(AudioEffect* effect, std::vector<std::string>& log, bool& deleted)
        : AEffEditor(effect), log(log), deleted(deleted) {}
    ~ProbeEditor() override { deleted = true; }
    // Hands out a pointer to its own rect, which stays valid as long as the editor lives.
    bool getRect(ERect** out) override {
        *out = &rect;
        return true;
    }
    bool open(void* parent) override {
        log.push_back("open");
        return AEffEditor::open(parent);
    }
    void close() override {
        log.push_back("close");
        AEffEditor::close();
    }
    void idle() override { log.push_back("idle"); }
    bool onKeyDown(VstKeyCode& key) override {
        log.push_back("down " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                      std::to_string(key.modifier));
        return true;
    }
    bool onKeyUp(VstKeyCode& key) override {
        log.push_back("up " + std::to_string(key.virt));
        // Returns false so the dispatcher's answer of 0 for a key release can be checked.
        return false;
    }
    bool setKnobMode(int32_t mode) override {
        log.push_back("knob " + std::to_string(mode));
        return true;
    }

    ERect rect{0, 0, 300, 400};

private:
    std::vector<std::string>& log;
    bool& deleted;
};

TEST_F(AudioEffectTest, EditorRequestsReachTheEditorAndTheEffectOwnsIt) {
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, this), 0); // no editor yet
    bool deleted = false;
    std::vector<std::string> editorLog;
    auto* editor = new ProbeEditor(probe, editorLog, deleted);
    // setEditor sets effFlagsHasEditor on the record, and the effect takes ownership: deleting it
    // below must delete the editor too.
    probe->setEditor(editor);
    EXPECT_TRUE(record->flags & effFlagsHasEditor);

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->rect);
    int parent = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 1);
    // The parent pointer is kept exactly as given; any non-null pointer serves here.
    EXPECT_EQ(editor->getSystemWindow(), &parent);
    EXPECT_EQ(dispatch(effEditIdle), 1);
    // The key arrives split across slots, the character in index, the virtual key in value and the
    // modifier mask in opt, and is logged as down 97 4 9, where 97 is 'a'.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', VKEY_RETURN, nullptr, MODIFIER_SHIFT | MODIFIER_CONTROL), 1);
    EXPECT_EQ(dispatch(effEditKeyUp, 0, VKEY_ESCAPE), 0);
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(dispatch(effEditClose), 1);
    EXPECT_EQ(editorLog,
              (std::vector<std::string>{"open", "idle", "down 97 4 9", "up 6", "knob 2", "close"}));
    EXPECT_FALSE(editor->isOpen());

    // probe is set to null so that TearDown's delete does nothing.
    delete probe;
    probe = nullptr;
    EXPECT_TRUE(deleted);
}

} // namespace
