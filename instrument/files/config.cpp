#include "instrument/files/config.h"

#include <algorithm>
#include <cstring>

#include "framework/core/kavoLog.h"
#include "framework/core/kavoStr.h"
#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/state/tuningScale.h"

tConfig config;

std::function<void()> configWriteSeam;

namespace {

// The old layout has no byte for offset 7: its payload is offsets 0..6, then 8 onwards.
constexpr std::size_t oldHeadBytes = 7;
constexpr std::size_t oldTailOffset = 8;

template <class T> void put(std::span<uint8_t, configSize> bytes, std::size_t offset, T value, bool swap) {
    value = byteSwappedIf(swap, value);
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <class T> T get(std::span<const uint8_t, configSize> bytes, std::size_t offset, bool swap) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return byteSwappedIf(swap, value);
}

template <class T> T clampTo(T value, T low, T high) {
    return std::min(std::max(value, low), high);
}

std::size_t centOffset(int scale, int pitch) {
    return offsetof(tConfig, userScaleCents) + sizeof(int32_t) * static_cast<std::size_t>(12 * scale + pitch);
}

bool isOldVersion(uint32_t version) {
    return std::find(std::begin(configVersionsOld), std::end(configVersionsOld), version) !=
           std::end(configVersionsOld);
}

} // namespace

// Each field goes to its own offset; the offsets are those the record is pinned to, so a
// payload and the record in memory hold the same bytes in the same places. One list serves both
// directions, so that neither can leave a field out. The cents and the skin name follow apart.
// clang-format off
#define CONFIG_NUMBERS(X)                                                                               \
    X(velocityCurve) X(drumMasterTranspose) X(drumMasterTune) X(keepTempo) X(keepBendRange) X(mixDown) \
    X(ramsSwitch) X(autoLoadPatch) X(computerKeyboard) X(paramHover) X(showAssignMap)                  \
    X(rxProgramChange) X(rxSpare) X(rxExpression) X(rxSostenuto) X(rxSustain) X(rxNRPN) X(rxRPN)      \
    X(rxOmni) X(tuningScale) X(seqPartFollow) X(rxVolume) X(rxPan) X(uiScale) X(subVoices)
// clang-format on
#define CONFIG_PUT(field) put(bytes, offsetof(tConfig, field), record.field, swap);
#define CONFIG_GET(field) record.field = get<decltype(tConfig::field)>(bytes, offsetof(tConfig, field), swap);

void configToBytes(const tConfig& record, std::span<uint8_t, configSize> bytes, bool swap) {
    CONFIG_NUMBERS(CONFIG_PUT)
    for (int scale = 0; scale < 8; ++scale) {
        for (int pitch = 0; pitch < 12; ++pitch)
            put(bytes, centOffset(scale, pitch), record.userScaleCents[scale][pitch], swap);
    }
    std::memcpy(bytes.data() + offsetof(tConfig, skinName), record.skinName, sizeof record.skinName);
}

void configFromBytes(std::span<const uint8_t, configSize> bytes, tConfig& record, bool swap) {
    CONFIG_NUMBERS(CONFIG_GET)
    for (int scale = 0; scale < 8; ++scale) {
        for (int pitch = 0; pitch < 12; ++pitch)
            record.userScaleCents[scale][pitch] = get<int32_t>(bytes, centOffset(scale, pitch), swap);
    }
    std::memcpy(record.skinName, bytes.data() + offsetof(tConfig, skinName), sizeof record.skinName);
}

#undef CONFIG_NUMBERS
#undef CONFIG_PUT
#undef CONFIG_GET

bool isSafeSkinName(const char* name) {
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

void forceConfig(tConfig& record) {
    record.velocityCurve = clampTo<int32_t>(record.velocityCurve, 0, 6);
    // Every loaded file turns these two on, whatever it holds.
    record.keepBendRange = 1;
    record.ramsSwitch = 1;
    record.paramHover = clampTo<int32_t>(record.paramHover, 0, 1);
    record.showAssignMap = clampTo<int32_t>(record.showAssignMap, 0, 1);
    record.tuningScale = clampTo<int32_t>(record.tuningScale, 0, 15);
    // A user scale keeps every offset the setup page and the engine accept: limiting them further
    // here would quietly change a user's edit each time the file is read again.
    for (int scale = 0; scale < 8; ++scale) {
        for (int pitch = 0; pitch < 12; ++pitch)
            record.userScaleCents[scale][pitch] = limitTuningCents(record.userScaleCents[scale][pitch]);
    }
    if (record.uiScale != 1 && (record.uiScale < 100 || record.uiScale > 300)) record.uiScale = 1;
    // The renderer runs this many oscillator steps per sample and voice: only the five settings
    // the setup page offers are allowed.
    switch (record.subVoices) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
        break;
    default:
        record.subVoices = tConfig{}.subVoices;
    }
    // The editor makes a folder path of the name.
    record.skinName[sizeof record.skinName - 1] = '\0';
    if (!isSafeSkinName(record.skinName)) std::strcpy(record.skinName, tConfig{}.skinName);
}

int readConfigFile(const kavoStr& path, tConfig& record) {
    tDataFileReader in(path);
    if (in.getResult()) return in.getResult();

    static constexpr uint32_t accepted[] = {configVersionsOld[0], configVersionsOld[1], configVersionsOld[2],
                                            configVersionsNew[0], configVersionsNew[1], configVersionsNew[2]};
    uint32_t version = 0;
    if (const int result = readSettingsHeader(in, dataConfiguration, accepted, &version)) return result;
    const bool swap = in.isSwapping();

    // The size is the file's claim only: what is read stays inside both the record and the file.
    uint32_t size = 0;
    in.value(size);

    // Start from the record's own bytes in the file's byte order, so that the fields the file
    // does not reach come back unchanged from the conversion below.
    uint8_t bytes[configSize];
    configToBytes(record, bytes, swap);
    if (isOldVersion(version)) {
        const std::size_t head = std::min<std::size_t>(size, oldHeadBytes);
        const std::size_t tail = std::min<std::size_t>(size - head, configSize - oldTailOffset);
        in.readUpTo(bytes, head);
        bytes[oldHeadBytes] = 0;
        in.readUpTo(bytes + oldTailOffset, tail);
    } else {
        in.readUpTo(bytes, std::min<std::size_t>(size, configSize));
    }

    configFromBytes(bytes, record, swap);
    forceConfig(record);
    return fileOK;
}

int writeConfigFile(const kavoStr& path, const tConfig& record) {
    uint8_t bytes[configSize];
    configToBytes(record, bytes, false);
    kavoFileAtomic out(path);
    if (!out.getError()) {
        writeSettingsHeader(out, dataConfiguration, configVersion);
        out.writeVal(static_cast<unsigned int>(configSize));
        out.write(bytes, 1, sizeof bytes);
    }
    // commit() reports the first failure of the open, any write, the flush, the close or the
    // rename; whatever it was, the old file is still in place.
    if (const int error = out.commit()) {
        __log(4, true, "file not created : %s [%08X]", path.c(), static_cast<unsigned>(error));
        return fileNotAccessible;
    }
    return fileOK;
}
