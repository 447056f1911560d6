#include "framework/shell/kavoVST.h"

#include "framework/core/kavoLog.h"
#include "framework/shell/kavoVSTParamQueue.h"
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/vstText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

constinit kavoProcessLock kavoVSTSyncCS;
int32_t kavoVSTNumInstances = 0;

int32_t kavoVSTGetNumInstances() {
    kavoSyncScope hold(kavoVSTSyncCS);
    return kavoVSTNumInstances;
}

namespace {

// The framework's vendor commands: an index and a command in the value, four characters each.
constexpr int32_t kWheelIndex = vstFourCC('s', 't', 'C', 'A');
constexpr int32_t kWheelCommand = vstFourCC('W', 'h', 'e', 'e');
constexpr int32_t kStringToValue = vstFourCC('c', 'S', '2', 'V');
constexpr int32_t kValueToString = vstFourCC('c', 'V', '2', 'S');
constexpr int32_t kRegisterSetParam = vstFourCC('p', 'S', 'P', 'r');
constexpr int32_t kRegisterContext = vstFourCC('p', 'H', 's', 't');

// What a block assumes when the host says nothing about its time.
constexpr double kDefaultTempo = 120.0;
constexpr int32_t kDefaultSigNum = 4;
constexpr int32_t kDefaultSigDen = 4;
// The host's tempo is held to the range of the instrument's own: a huge one overflows the float steps of
// the tempo-synced effects and the song position.
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 999.0;

// The parameter index of the value-text commands travels as a float; anything that does not
// truncate to a 32-bit integer names no parameter.
bool indexFromFloat(float opt, int& index) {
    const double value = opt;
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return false;
    index = static_cast<int>(value);
    return true;
}

} // namespace

kavoVST::kavoVST(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                 int32_t inputCount, int32_t outputCount, const char* vendor, const char* product,
                 uint32_t version, int32_t uniqueId, kavoVSTProcessWork* processWork)
    : AudioEffectX(hostCallback, programCount, paramCount),
      paramValues(static_cast<std::size_t>(numParams), 0.0f), vendor(vendor ? vendor : ""),
      product(product ? product : ""), version(version), processWork(processWork) {
    kavoSyncScope hold(kavoVSTSyncCS);
    instanceNumber = ++kavoVSTNumInstances;
    __log(1, false, "%s:%s: instance #%d", this->vendor.c_str(), this->product.c_str(), instanceNumber);

    if (instanceNumber < 2) {
        char processor[32];
        std::snprintf(processor, sizeof processor, "%s%d-bit", "Intel ", static_cast<int>(sizeof(void*) * 8));
        __log(1, false, "%s:%s: version %d.%d.%d.%d (%s) %s", this->vendor.c_str(), this->product.c_str(),
              static_cast<int>(version >> 24 & 0xFF), static_cast<int>(version >> 16 & 0xFF),
              static_cast<int>(version >> 8 & 0xFF), static_cast<int>(version & 0xFF), __DATE__, processor);
        // Asked so that the host sees the usual start-up conversation; the answers are not needed.
        char hostText[kVstVendorTextSize];
        getHostVendorString(hostText);
        getHostProductString(hostText);
    }

    if (hasHost()) {
        curProgram = 0;
        setUniqueID(uniqueId);
        setNumInputs(inputCount);
        setNumOutputs(outputCount);
        canProcessReplacing();
        programsAreChunks();
    } else {
        __log(4, true, "%s:%s: ctor failed #%d", this->vendor.c_str(), this->product.c_str(), instanceNumber);
        constructorFailed = true;
    }

    if (instanceNumber == 1 && processWork) {
        try {
            processWork->firstInstance();
        } catch (...) {
            // This instance will never be destroyed, so it must not stay counted.
            --kavoVSTNumInstances;
            throw;
        }
    }
}

kavoVST::~kavoVST() {
    // The instance's own teardown runs before kavoVSTSyncCS is taken: the open hook takes that lock
    // inside the instance lock, so taking the instance lock inside it here would invert the order.
    // The product's part is already gone, so suspend and close reach only the default hooks.
    suspend();
    AEffEditor* ownEditor = getEditor();
    setEditor(nullptr);
    delete ownEditor;
    close();
    std::vector<float>().swap(paramValues);

    kavoSyncScope hold(kavoVSTSyncCS);
    if (kavoVSTNumInstances < 1) {
        kavoVSTNumInstances = 0;
        __log(4, true, "%s:%s: dtor not matched", vendor.c_str(), product.c_str());
        return;
    }
    --kavoVSTNumInstances;
    if (kavoVSTNumInstances == 0 && processWork) processWork->lastInstance(constructorFailed);
}

// ---- Host requests ---------------------------------------------------------------------------------

void kavoVST::open() {
    kavoSyncScope hold(instanceLock);
    doOpen();
}

void kavoVST::close() {
    kavoSyncScope hold(instanceLock);
    doClose();
}

void kavoVST::suspend() {
    kavoSyncScope hold(instanceLock);
    if (isSuspended()) return;
    suspended.store(true, std::memory_order_release);
    // A list handed over before the suspend is the host's memory only until its next block; the
    // first block after the resume must not read it.
    blockEvents.clear();
    doSuspend();
}

void kavoVST::resume() {
    kavoSyncScope hold(instanceLock);
    if (!isSuspended()) return;
    if ((flags() & effFlagsIsSynth) || canDo("receiveVstMidiEvent") == 1) wantEvents(1);
    doResume();
    suspended.store(false, std::memory_order_release);
}

void kavoVST::setSampleRate(float rate) {
    // A rate that is not finite and positive would poison every frequency and the clock.
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    kavoSyncScope hold(instanceLock);
    AudioEffectX::setSampleRate(rate);
    secondsBeforeRate += static_cast<double>(samplesAtRate) / processSampleRate;
    samplesAtRate = 0;
    processSampleRate = rate;
    storeProcessedSeconds();
    doSetSampleRate(rate);
}

void kavoVST::setBlockSize(int32_t size) {
    kavoSyncScope hold(instanceLock);
    AudioEffectX::setBlockSize(size);
    doSetBlockSize(size);
}

void kavoVST::silence(float** outputs, int32_t sampleFrames) {
    for (int32_t i = 0; i < getAeffect()->numOutputs; ++i)
        std::memset(outputs[i], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
}

template <typename Hook> void kavoVST::runBlock(int32_t sampleFrames, Hook hook) {
    makeTimeInfo();
    hook();
    blockEvents.clear();
    samplesAtRate += sampleFrames;
    storeProcessedSeconds();
}

void kavoVST::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    // Whatever the host's buffers held must not be played: a suspended instance writes silence.
    if (isSuspended()) {
        silence(outputs, sampleFrames);
        return;
    }
    kavoSyncScope hold(instanceLock);
    if (isSuspended()) {
        silence(outputs, sampleFrames);
        return;
    }
    runBlock(sampleFrames, [&] { doProcessReplacing(inputs, outputs, sampleFrames); });
}

void kavoVST::process(float** inputs, float** outputs, int32_t sampleFrames) {
    // The accumulating form adds to the host's buffers: adding nothing leaves them right.
    if (isSuspended()) return;
    kavoSyncScope hold(instanceLock);
    if (isSuspended()) return;
    runBlock(sampleFrames, [&] { doProcess(inputs, outputs, sampleFrames); });
}

// The list handed over for a refused block is the host's memory only until that block is over:
// the next block may find it freed, when no new list comes before it.
void kavoVST::blockRefused() {
    kavoSyncScope hold(instanceLock);
    blockEvents.clear();
}

int32_t kavoVST::processEvents(const VstEvents* events) {
    kavoSyncScope hold(instanceLock);
    if (isSuspended())
        blockEvents.clear();
    else
        blockEvents.assign(events);
    return doProcessEvents(events);
}

int32_t kavoVST::getChunk(void** data, bool isPreset) {
    kavoSyncScope hold(instanceLock);
    return doGetChunk(data, isPreset);
}

int32_t kavoVST::setChunk(const void* data, int32_t byteSize, bool isPreset) {
    kavoSyncScope hold(instanceLock);
    return doSetChunk(data, byteSize, isPreset);
}

void kavoVST::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) return;
    kavoSyncScope hold(instanceLock);
    doSetProgram(program);
}

bool kavoVST::copyProgram(int32_t destination) {
    if (destination < 0 || destination >= numPrograms) return false;
    kavoSyncScope hold(instanceLock);
    return doCopyProgram(destination);
}

void kavoVST::setProgramName(const char* name) {
    kavoSyncScope hold(instanceLock);
    doSetProgramName(name);
}

void kavoVST::getProgramName(char* text) {
    kavoSyncScope hold(instanceLock);
    doGetProgramName(text);
}

bool kavoVST::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    kavoSyncScope hold(instanceLock);
    return doGetProgramNameIndexed(category, index, text);
}

void kavoVST::setParameter(int32_t index, float value) {
    if (!parameterInRange(index)) return;
    // Hosts keep what they read back in their projects and draw it in automation lanes: a value
    // that is not a number keeps the last one, any other is held within 0..1.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    kavoSyncScope hold(instanceLock);
    doSetParameter(index, value);
    paramValues[static_cast<std::size_t>(index)] = value;
}

float kavoVST::getParameter(int32_t index) {
    if (!parameterInRange(index)) return 0.0f;
    kavoSyncScope hold(instanceLock);
    return doGetParameter(index);
}

void kavoVST::getParameterLabel(int32_t index, char* text) {
    if (!parameterInRange(index)) {
        text[0] = '\0';
        return;
    }
    doGetParameterLabel(index, text);
}

void kavoVST::getParameterDisplay(int32_t index, char* text) {
    if (!parameterInRange(index)) {
        text[0] = '\0';
        return;
    }
    doGetParameterDisplay(index, text);
}

void kavoVST::getParameterName(int32_t index, char* text) {
    if (!parameterInRange(index)) {
        text[0] = '\0';
        return;
    }
    doGetParameterName(index, text);
}

bool kavoVST::beginEdit(int32_t index) {
    doBeginEdit(index);
    return AudioEffectX::beginEdit(index);
}

bool kavoVST::endEdit(int32_t index) {
    doEndEdit(index);
    return AudioEffectX::endEdit(index);
}

bool kavoVST::keysRequired() {
    if (isSuspended() || !getEditor()) return false;
    return getEditor()->isOpen();
}

intptr_t kavoVST::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    const auto command = static_cast<int32_t>(value);
    intptr_t own = 0;
    if (index == kWheelIndex && command == kWheelCommand) {
        // The wheel comes from the user-interface thread and reaches only the editor.
        own = getEditor() && getEditor()->onWheel(opt) ? 1 : 0;
    } else {
        kavoSyncScope hold(instanceLock);
        if (index == hostCommandIndex) own = hostCommand(command, ptr, opt);
    }
    const intptr_t answer = doVendorSpecific(index, command, ptr, opt);
    return answer != 0 ? answer : own;
}

// The host's buffers of the value-text commands carry no size: the text read is cut at
// kValueTextSize bytes and the text written never takes more.
intptr_t kavoVST::hostCommand(int32_t command, void* ptr, float opt) {
    switch (command) {
    case kStringToValue: {
        int index = 0;
        if (!ptr || !indexFromFloat(opt, index)) return 0;
        char text[kValueTextSize];
        const std::size_t length = strnlen(static_cast<const char*>(ptr), kValueTextSize - 1);
        std::memcpy(text, ptr, length);
        text[length] = '\0';
        float value = 0.0f;
        if (!string2value(index, text, value)) return 0;
        std::memcpy(ptr, &value, sizeof value);
        return 1;
    }
    case kValueToString: {
        int index = 0;
        if (!ptr || !indexFromFloat(opt, index)) return 0;
        float value = 0.0f;
        std::memcpy(&value, ptr, sizeof value);
        char text[kValueTextSize] = {};
        if (!value2string(index, value, text)) return 0;
        text[kValueTextSize - 1] = '\0';
        vstCopyText(static_cast<char*>(ptr), text, kValueTextSize);
        return 1;
    }
    case kRegisterSetParam:
        hostSetParam.store(reinterpret_cast<kavoVSTHostSetParam>(ptr));
        return 0;
    case kRegisterContext:
        if (!ptr) return reinterpret_cast<intptr_t>(hostContext.load());
        hostContext.store(ptr);
        return reinterpret_cast<intptr_t>(ptr);
    default:
        return 0;
    }
}

bool kavoVST::getEffectName(char* name) {
    vstCopyText(name, product.c_str(), kVstEffectNameSize);
    return true;
}

bool kavoVST::getVendorString(char* text) {
    vstCopyText(text, vendor.c_str(), kVstVendorTextSize);
    return true;
}

bool kavoVST::getProductString(char* text) {
    vstCopyText(text, product.c_str(), kVstVendorTextSize);
    return true;
}

int32_t kavoVST::getVendorVersion() {
    return static_cast<int32_t>((version >> 24 & 0xFF) * 1000 + (version >> 16 & 0xFF) * 100 +
                                (version >> 8 & 0xFF) * 10 + (version & 0xFF));
}

int32_t kavoVST::canDo(const char* text) {
    if (!text) return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstTimeInfo") == 0 ? 1
                                                                                                      : -1;
}

int32_t kavoVST::beginLoadBank(const VstPatchChunkInfo* info) {
    return info && info->pluginUniqueID == getAeffect()->uniqueID ? 1 : -1;
}

int32_t kavoVST::beginLoadProgram(const VstPatchChunkInfo* info) {
    return beginLoadBank(info);
}

bool kavoVST::value2string(int index, float value, char* text) {
    return doValue2string(index, value, text);
}

bool kavoVST::string2value(int index, const char* text, float& value) {
    return doString2value(index, text, value);
}

// ---- Services --------------------------------------------------------------------------------------

void kavoVST::setParameterToHost(int index, float value) {
    if (const kavoVSTHostSetParam forward = hostSetParam.load()) forward(hostContext.load(), index, value);
}

void kavoVST::automateToHost(int32_t index, float value) {
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

double kavoVST::getTimeInfoSec() {
    return processedSeconds.load(std::memory_order_relaxed);
}

void kavoVST::storeProcessedSeconds() {
    processedSeconds.store(secondsBeforeRate + static_cast<double>(samplesAtRate) / processSampleRate,
                           std::memory_order_relaxed);
}

double kavoVST::getTimeInfoBPM() {
    kavoSyncScope hold(instanceLock);
    return timeBPM;
}

double kavoVST::getTimeInfoPPQ() {
    kavoSyncScope hold(instanceLock);
    return timePPQ;
}

bool kavoVST::getTimeInfoIsPlaying() {
    kavoSyncScope hold(instanceLock);
    return timePlaying;
}

void kavoVST::getTimeInfoSig(int32_t& numerator, int32_t& denominator) {
    kavoSyncScope hold(instanceLock);
    numerator = timeSigNum;
    denominator = timeSigDen;
}

bool kavoVST::holdsEditor(const void* object) const {
    const AEffEditor* editor = getEditor();
    return editor != nullptr && object != nullptr && dynamic_cast<const void*>(editor) == object;
}

void kavoVST::setEditor(AEffEditor* newEditor) {
    AudioEffectX::setEditor(newEditor);
    editorQueue = dynamic_cast<kavoVSTParamQueue*>(newEditor);
}

void kavoVST::sendParamChange(int id, void* value) {
    // Only an editor that shows parameter changes has a queue; without one nothing is shown.
    if (editorQueue) editorQueue->addParamChange(id, value);
}

void kavoVST::sendParamChange(int id, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    sendParamChange(id, reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
}

void kavoVST::sendParamChange(int id, unsigned int value) {
    sendParamChange(id, reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

void kavoVST::sendParamChange(int id, char b0, char b1, char b2, char b3) {
    const auto byte = [](char b, int shift) {
        return static_cast<unsigned int>(static_cast<unsigned char>(b)) << shift;
    };
    sendParamChange(id, byte(b0, 0) | byte(b1, 8) | byte(b2, 16) | byte(b3, 24));
}

void kavoVST::makeTimeInfo() {
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
    if (!time) {
        timeBPM = kDefaultTempo;
        timePlaying = false;
        timeSigNum = kDefaultSigNum;
        timeSigDen = kDefaultSigDen;
        return;
    }
    const int32_t given = time->flags;
    // The host's values are checked before use: a tempo that is not finite and positive, or a time
    // signature with a part of 0 or less, would stall or break every tempo-driven computation.
    const double tempo = time->tempo;
    timeBPM = (given & kVstTempoValid) && std::isfinite(tempo) && tempo > 0.0
                  ? std::clamp(tempo, kMinTempo, kMaxTempo)
                  : kDefaultTempo;
    // The position is taken only while the host plays; otherwise the product moves it on itself. A
    // position that is not finite is no position.
    const double position = time->ppqPos;
    if ((given & kVstPpqPosValid) && (given & kVstTransportPlaying) && std::isfinite(position))
        timePPQ = position < 0.0 ? 0.0 : position;
    timePlaying = (given & kVstTransportPlaying) != 0;
    const int32_t numerator = time->timeSigNumerator, denominator = time->timeSigDenominator;
    if ((given & kVstTimeSigValid) && numerator > 0 && denominator > 0) {
        timeSigNum = numerator;
        timeSigDen = denominator;
    } else {
        timeSigNum = kDefaultSigNum;
        timeSigDen = kDefaultSigDen;
    }
}

// ---- Default hooks ---------------------------------------------------------------------------------

intptr_t kavoVST::doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt) {
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;
    return 0;
}

int32_t kavoVST::doProcessEvents(const VstEvents* events) {
    (void)events;
    return 1;
}

void kavoVST::doProcess(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

void kavoVST::doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    (void)outputs;
    (void)sampleFrames;
}

int32_t kavoVST::doGetChunk(void** data, bool isPreset) {
    (void)data;
    (void)isPreset;
    return 0;
}

int32_t kavoVST::doSetChunk(const void* data, int32_t byteSize, bool isPreset) {
    (void)data;
    (void)byteSize;
    (void)isPreset;
    return 0;
}

void kavoVST::doSetProgram(int32_t program) {
    (void)program;
}

void kavoVST::doSetProgramName(const char* name) {
    (void)name;
}

void kavoVST::doGetProgramName(char* text) {
    text[0] = '\0';
}

bool kavoVST::doGetProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    (void)index;
    (void)text;
    return false;
}

bool kavoVST::doCopyProgram(int32_t destination) {
    (void)destination;
    return false;
}

void kavoVST::doSetParameter(int32_t index, float value) {
    (void)index;
    (void)value;
}

float kavoVST::doGetParameter(int32_t index) {
    (void)index;
    return 0.0f;
}

void kavoVST::doGetParameterDisplay(int32_t index, char* text) {
    char value[kValueTextSize] = {};
    if (!value2string(index, getParameter(index), value)) {
        text[0] = '\0';
        return;
    }
    value[kValueTextSize - 1] = '\0';
    vstCopyText(text, value, kVstParamTextSize);
}

void kavoVST::doGetParameterLabel(int32_t index, char* text) {
    (void)index;
    text[0] = '\0';
}

void kavoVST::doGetParameterName(int32_t index, char* text) {
    (void)index;
    text[0] = '\0';
}

void kavoVST::doSetSampleRate(float rate) {
    (void)rate;
}

void kavoVST::doSetBlockSize(int32_t size) {
    (void)size;
}

void kavoVST::doBeginEdit(int32_t index) {
    (void)index;
}

void kavoVST::doEndEdit(int32_t index) {
    (void)index;
}

// Numbers in these texts always use a point: hosts may have set a numeric locale with a comma.
bool kavoVST::doValue2string(int index, float value, char* text) {
    (void)index;
    const std::to_chars_result written =
        std::to_chars(text, text + kValueTextSize - 1, value, std::chars_format::fixed, 6);
    if (written.ec != std::errc()) {
        text[0] = '\0';
        return false;
    }
    *written.ptr = '\0';
    return true;
}

// Leading blanks and a plus sign are allowed, as a reader of typed numbers expects; a text that
// holds no number reads as 0.
bool kavoVST::doString2value(int index, const char* text, float& value) {
    (void)index;
    value = 0.0f;
    const char* start = text;
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    if (*start == '+' && start[1] != '-') ++start;
    float read = 0.0f;
    if (std::from_chars(start, start + std::strlen(start), read).ec == std::errc()) value = read;
    return true;
}
