// The instrument's entry to the Standard MIDI File import: the channel's lanes are imported into
// a copy, which replaces the live lanes only when the whole file was accepted.
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/smfImport.h"

#include <algorithm>
#include <cassert>

int Ondrix::smfLoad(kavoStr& path, int ch, int lane) {
    // The editor names only its own channels and lanes.
    assert(ch >= 0 && ch < numChannels && lane < numSeqLanes);
    if (ch < 0 || ch >= numChannels || lane >= numSeqLanes) return fileUnknownError;

    // Held for the whole walk, so that no other change of the lanes falls between the copy and
    // its return, and the audio thread never sees a half-imported pattern.
    kavoSyncScope hold(instanceLock);
    tChanState& chan = stateLive.chan[ch];
    tSmfTarget target;
    for (int l = 0; l < numSeqLanes; ++l) {
        std::copy(std::begin(chan.lane[l].step), std::end(chan.lane[l].step), target.step[l]);
        target.base[l] = chan.lane[l].base;
    }
    target.length = chan.seqLength;

    const int result = smfImport(path, chan.seqRate, lane, target);
    if (result != fileOK) return result;
    for (int l = 0; l < numSeqLanes; ++l) {
        std::copy(std::begin(target.step[l]), std::end(target.step[l]), chan.lane[l].step);
        chan.lane[l].base = target.base[l];
    }
    chan.seqLength = target.length;
    return result;
}
