// The instrument object's operations on the process's configuration record and its file, and the
// backup of a damaged data file.
#include <atomic>
#include <cerrno>
#include <cstring>

#include "framework/core/kavoLog.h"
#include "instrument/Ondrix.h"
#include "instrument/files/backupFile.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/config.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/instanceRegistry.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

namespace {

// Serialises the saves of the record. No audio thread ever takes it, so a save may hold it while
// it waits for the disk.
constinit kavoProcessLock syncConfigWrite;

// Raised under syncConfig after every change of the record, so that the editor's idle, which
// reads the record at every call, takes the locks only when there is something new to copy.
std::atomic<uint32_t> configChanges{0};

void countConfigChange() {
    configChanges.fetch_add(1, std::memory_order_release);
}

// At most the bytes that fit before the field's terminating zero, never ending inside a UTF-8
// character.
void storeSkinName(char (&field)[sizeof tConfig::skinName], const char* name) {
    copyNameField(field, sizeof field, name, std::strlen(name));
    if (!isSafeSkinName(field)) std::strcpy(field, tConfig{}.skinName);
}

} // namespace

void Ondrix::loadDefaultConfig() {
    kavoSyncScope instance(instanceLock);
    kavoSyncScope hold(syncConfig);
    config = tConfig{};
    countConfigChange();
}

int Ondrix::loadConfig() {
    const kavoStr& folder = getPathUser();
    if (folder.isEmpty()) return fileNotAccessible;
    // The file is read into a copy, so that no lock is held while the disk is slow and the shared
    // record never holds a half-read or unforced value.
    tConfig record;
    getConfigValue(&record);
    const int result = readConfigFile(folder + configFileName, record);
    if (result == fileOK) {
        kavoSyncScope instance(instanceLock);
        kavoSyncScope hold(syncConfig);
        config = record;
        countConfigChange();
    }
    return result;
}

int Ondrix::saveConfig() {
    // Taken before the copy: of two saves racing, the one that copies last also writes last, so
    // the newest record is the one that ends on disk.
    kavoSyncScope writing(syncConfigWrite);
    tConfig record;
    {
        // syncConfig alone: the audio blocks of every instance wait for it, but only for the copy.
        kavoSyncScope hold(syncConfig);
        record = config;
    }
    if (configWriteSeam) configWriteSeam();
    const kavoStr& folder = getPathUser();
    if (folder.isEmpty()) {
        __log(4, true, "file not created : %s [%08X]", configFileName, static_cast<unsigned>(ENOENT));
        return fileNotAccessible;
    }
    return writeConfigFile(folder + configFileName, record);
}

void Ondrix::getConfigValue(tConfig* out) {
    if (!out) return;
    kavoSyncScope instance(instanceLock);
    kavoSyncScope hold(syncConfig);
    *out = config;
}

uint32_t Ondrix::configChangeCount() {
    return configChanges.load(std::memory_order_acquire);
}

void Ondrix::changeConfigValue(const std::function<void(tConfig&)>& edit) {
    bool drumTransposeChanged = false;
    {
        kavoSyncScope instance(instanceLock);
        kavoSyncScope hold(syncConfig);
        const uint8_t drumTransposeBefore = config.drumMasterTranspose;
        edit(config);
        countConfigChange();
        drumTransposeChanged = ((drumTransposeBefore ^ config.drumMasterTranspose) & 1) != 0;
    }
    if (drumTransposeChanged) endTransposedDrumNotes();
    saveConfig();
}

void Ondrix::setConfigValue(tConfig& record) {
    changeConfigValue([&record](tConfig& shared) { shared = record; });
}

void Ondrix::endTransposedDrumNotes() {
    // The setting is the process's: every instance's drum channels play by it. The registry's gate
    // comes before any instance lock.
    const tInstanceRegistry::tFrozen frozen;
    for (Ondrix* each : frozen.instances()) {
        kavoSyncScope instance(each->instanceLock);
        if (each->stateLive.masterTranspose == 0) continue;
        for (int ch = 0; ch < numChannels; ++ch) {
            const tChanState& c = each->stateLive.chan[ch];
            if (c.mode == chanModeDrum && (c.voiceCount > 0 || c.heldKeyCount > 0))
                each->allNotesOff(ch, 0.0f);
        }
    }
}

void Ondrix::setSkin(const kavoStr& name, int percent) {
    if (!name.isEmpty()) {
        changeConfigValue([&name](tConfig& shared) { storeSkinName(shared.skinName, name.c()); });
        // Told only once the name is in the record. The payload is the name's place in the record,
        // which another instance may be writing meanwhile: the editor reads the name from a copy
        // of the record (getConfigValue) and never through this pointer.
        sendParamChange(evSkin, static_cast<void*>(config.skinName));
    }
    if (percent > 0) sendParamChange(evScale, static_cast<unsigned int>(percent));
}

bool Ondrix::backupFile(kavoFile& file) {
    return moveFileToBackup(file, backupMoment());
}
