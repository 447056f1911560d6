#pragma once

// The flat parameter index space. Every stored setting is one value 0..1 at one index; the same
// number is the tag of the editor controls that show it and the key of controller assignments and
// host automation.
//
//   0 .. 16          global parameters                                   group 1
//   17 .. 28,640     16 channel blocks of 1,789 values,
//                    index = channel x 1,789 + local (local 17 .. 1,805)  groups 2, 3, 4, 6
//   28,641 .. 28,965 editor controls that store nothing                  groups 11 .. 17
//   above 28,965     editor events                                       group 0
//
// Local indices of a channel block: 17..36 channel common, 37..47 sequencer settings, 48..697 the
// five sequencer lanes, 698..1,805 the melody or drum parameters. A melody channel uses 698..743
// and keeps 744..1,805 stored but unused; a drum channel uses 698..1,802 as 65 slots of 17 values
// and 1,803..1,805 as its common values.

namespace prm {

inline constexpr int numGlobal = 17;
inline constexpr int chanBlockSize = 1789;
inline constexpr int numChans = 16;
inline constexpr int firstChanLocal = 17;
inline constexpr int lastChanLocal = 1805;
inline constexpr int lastParam = (numChans - 1) * chanBlockSize + lastChanLocal; // 28,640
inline constexpr int numParams = lastParam + 1;                                  // 28,641

// First local index of each part of a channel block.
inline constexpr int commonFirst = 17;
inline constexpr int seqFirst = 37;
inline constexpr int laneFirst = 48;
inline constexpr int modeFirst = 698; // melody or drum parameters
inline constexpr int numCommon = seqFirst - commonFirst;
inline constexpr int numSeq = laneFirst - seqFirst;

// Lanes: lane l holds locals 48 + 130 l .. 177 + 130 l: the code and the volume of each of its 64
// steps, then its "On" switch and its "Base".
inline constexpr int numLanes = 5;
inline constexpr int laneSize = 130;
inline constexpr int laneSteps = 64;
inline constexpr int laneLast = laneFirst + numLanes * laneSize - 1; // 697
// Field numbers that getParamInfoSeq gives.
inline constexpr int fieldStepCode = 48;
inline constexpr int fieldStepVolume = 49;
inline constexpr int fieldLaneOn = 176;
inline constexpr int fieldLaneBase = 177;

inline constexpr int numMelody = 46; // locals 698 .. 743
inline constexpr int melodyLast = modeFirst + numMelody - 1;

// Drum slot s (note 24 + s) holds locals 698 + 17 s .. 714 + 17 s.
inline constexpr int numDrumSlots = 65;
inline constexpr int firstDrumNote = 24;
inline constexpr int lastDrumNote = firstDrumNote + numDrumSlots - 1; // 88
inline constexpr int drumSlotSize = 17;
inline constexpr int drumSlotLast = modeFirst + numDrumSlots * drumSlotSize - 1; // 1,802
inline constexpr int drumCommonFirst = drumSlotLast + 1;                         // 1,803
inline constexpr int numDrumCommon = lastChanLocal - drumCommonFirst + 1;

// Editor groups.
inline constexpr int editorFirst = numParams;   // 28,641
inline constexpr int browserCategories = 28646; // 128 rows
inline constexpr int browserPatches = 28774;    // 128 rows
inline constexpr int chanList = 28902;          // 16 names, then 16 lamps
inline constexpr int seqPageButtons = 28934;
inline constexpr int melodyPageButtons = 28950;
inline constexpr int drumPageButtons = 28958;
inline constexpr int editorLast = 28965;

// Groups that getParamInfo gives.
inline constexpr int groupEvent = 0;
inline constexpr int groupGlobal = 1;
inline constexpr int groupCommon = 2;
inline constexpr int groupSeq = 3;
inline constexpr int groupLane = 4;
inline constexpr int groupMode = 6; // melody or drum parameters
// Kinds that getParamInfoSeq and getParamInfoDrumSlot give.
inline constexpr int kindLane = 4;
inline constexpr int kindStep = 5;
inline constexpr int kindDrumCommon = 6;
inline constexpr int kindDrumSlot = 7;

inline constexpr int chanIndex(int chan, int local) {
    return chan * chanBlockSize + local;
}

} // namespace prm

static_assert(prm::lastParam == 28640 && prm::laneLast == 697 && prm::drumSlotLast == 1802);
static_assert(prm::numCommon == 20 && prm::numSeq == 11 && prm::numDrumCommon == 3);

// Classifies a parameter index or editor number: returns the group and gives the channel and the
// local index (either pointer may be null). Negative indices count as global. The editor page
// buttons (groups 15 to 17) belong to `curChan`, the channel being edited. Pure arithmetic.
int getParamInfo(int index, int* chan, int* local, int curChan = 0);

// Inside the lanes (locals 48..697): 5 for a step value (field 48 code, 49 volume), 4 for a lane
// value (field 176 "On", 177 "Base"), 0 outside. Pointers may be null.
int getParamInfoSeq(int local, int* lane, int* step, int* field);

// Inside a drum channel (locals 698..1,805): 7 for a slot value (field 698..714 = local - 17 x
// slot), 6 for the common values 1,803..1,805 (field = local, slot 0), 0 outside. Pointers may be
// null.
int getParamInfoDrumSlot(int local, int* slot, int* field);
