#pragma once

// Standard MIDI File import into a channel's sequencer lanes. The file comes from outside: every
// chunk length is checked against the bytes the file holds and every event against the end of
// its chunk, and the walk only ever moves forward, so any file ends the import.

#include "instrument/sequencer/seqLane.h"

#include <cstdint>

class kavoStr;

// What an import writes: the five lanes' steps and base notes and the sequence length of one
// channel. The caller fills it from the live state and writes it back only when the file was
// accepted, so a refused file leaves the channel as it was.
struct tSmfTarget {
    tSeqStep step[numSeqLanes][numSeqSteps];
    int32_t base[numSeqLanes];
    int32_t length; // 1..64
};

// Reads the file at `path` into `target`. `rate` is the channel's step rate (0 a whole note per
// step .. 7 a 128th; limited to that range here); a `lane` of 0..4 takes every note, a negative
// one sends the notes of MIDI channel c to lane c mod 5 and sets that lane's base note.
//
// 0 when the file was read, whatever it held; 3 when it cannot be opened or read; 4 when it is
// refused: a chunk length with bit 31 set or past the end of the file, a header shorter than 6
// bytes, a division of 0 or in time-code form. Unless the answer is 0 the target holds a partial
// import and must be dropped.
int smfImport(const kavoStr& path, int rate, int lane, tSmfTarget& target);
