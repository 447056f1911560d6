// The block edits of the sequencer page, on the channel being edited: every step of every lane
// after the edit against what the edit should leave, and nothing else in the program touched.
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/caseNames.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int editedChan = 5;
constexpr int codeContinue = 49;
constexpr int codeOff = 52;

struct tCell {
    int code;
    float volume;
    bool operator==(const tCell&) const = default;
};
using tGrid = tCell[numSeqLanes][numSeqSteps];

// A distinct volume in every cell, so that a moved step shows where it came from.
tCell startCell(int lane, int step) {
    // Codes run from -48 to 48, so (code + 48) / 100 stays within 0..0.96, and lane * 64 + step +
    // 1 differs for each cell. For example, lane 1 step 2 gives code (10 + 11) % 97 - 48 = -27 and
    // volume 67 / 400 = 0.1675.
    return {(step * 5 + lane * 11) % 97 - 48, static_cast<float>(lane * 64 + step + 1) / 400.0f};
}

// Each step takes two parameters, the code at 2 * step and the volume right after it. For example,
// lane 1 step 3 is at laneFirst + laneSize + 6.
int stepIndex(int lane, int step) {
    return prm::chanIndex(editedChan, prm::laneFirst + prm::laneSize * lane + 2 * step);
}

// What a lane cell should hold afterwards, given the cells before.
using tExpect = std::function<tCell(int lane, int step, const tGrid& before)>;

// Block steps are counted within the page of `part`, 16 steps each. So steps 13..15 of part 3 are
// lane steps 61..63.
struct tBlockCase {
    const char* name;
    int part;
    std::function<int(Ondrix&)> edit; // gives what the edit returned, or 0
    int result;
    tExpect expect;
};

void PrintTo(const tBlockCase& c, std::ostream* os) {
    *os << c.name;
}

// Steps vacated at a lane's end hold this code with volume 0.
tCell cleared() {
    return {codeOff, 0.0f};
}

// Only lanes first..last change, by `inside`; the others keep their steps.
tExpect onLanes(int first, int last, std::function<tCell(int step, const tCell* lane)> inside) {
    // With last below first, as in onLanes(0, -1, nullptr), no lane matches and `inside` is never
    // called. Every cell is then expected unchanged.
    return [=](int lane, int step, const tGrid& before) {
        if (lane < first || lane > last) return before[lane][step];
        return inside(step, before[lane]);
    };
}

// Where an edit's result is checked, it equals the length of the selected block: 4, 3, 8, 3 and 1.
const tBlockCase blockCases[] = {
    {"double 0..3 moving the rest: note and continue pairs, 4..59 to 8..63", 0,
     [](Ondrix& e) { return e.doubleSeqBlock(true, 0, 0, 1, 2, 0, 3); }, 4,
     onLanes(1, 2,
             [](int s, const tCell* lane) {
                 // Steps 0..3 become 0, C, 1, C, 2, C, 3, C over steps 0..7, each C being
                 // codeContinue with its source step's volume. Lanes from step 8 on take what
                 // stood four steps earlier.
                 if (s >= 8) return lane[s - 4];
                 if (s % 2 == 0) return lane[s / 2];
                 return tCell{codeContinue, lane[s / 2].volume};
             })},
    {"double 13..15 of part 3 without moving: cut at the lane's end", 3,
     [](Ondrix& e) { return e.doubleSeqBlock(false, 0, 0, 0, 0, 13, 15); }, 3,
     onLanes(0, 0,
             [](int s, const tCell* lane) {
                 // Doubling 61..63 needs six steps but only three remain, so the lane ends 61, C,
                 // 62 and step 63 is lost.
                 if (s == 61) return lane[61];
                 if (s == 62) return tCell{codeContinue, lane[61].volume};
                 if (s == 63) return lane[62];
                 return lane[s];
             })},
    {"half 0..7 moving the rest: every second step, 8..63 to 4..59", 0,
     [](Ondrix& e) { return e.halfSeqBlock(true, 0, 0, 0, 4, 0, 7); }, 8,
     onLanes(0, 4,
             [](int s, const tCell* lane) {
                 // Steps 0, 2, 4 and 6 land on 0..3. The rest moves back by four, and the last
                 // four steps are cleared.
                 if (s < 4) return lane[2 * s];
                 if (s < 60) return lane[s + 4];
                 return cleared();
             })},
    {"half of an odd block keeps its last step", 1,
     [](Ondrix& e) { return e.halfSeqBlock(true, 0, 0, 2, 2, 4, 6); }, 3,
     onLanes(2, 2,
             [](int s, const tCell* lane) {
                 // Part 1 steps 4..6 are lane steps 20..22. Steps 20 and 22 stay as 20 and 21,
                 // step 21 drops, and the lane moves back by one.
                 if (s == 21) return lane[22];
                 if (s >= 22 && s < 63) return lane[s + 1];
                 if (s == 63) return cleared();
                 return lane[s];
             })},
    {"half of one step changes nothing", 0, [](Ondrix& e) { return e.halfSeqBlock(true, 0, 0, 0, 4, 5, 5); },
     1, onLanes(0, 4, [](int s, const tCell* lane) { return lane[s]; })},
    {"paste with insert moves the rest back", 1,
     [](Ondrix& e) {
         // On part 1 this copies lanes 1..2, steps 20..23. The insert at lane 3 step 0 (lane step
         // 16) fills lanes 3..4 at 16..19 and pushes their steps from 16 on back by four.
         e.copySeqBlock(0, 0, 1, 2, 4, 7);
         e.pasteSeqBlock(true, 3, 0, 0, 0, 0, 0);
         return 0;
     },
     0,
     [](int lane, int s, const tGrid& before) {
         if (lane < 3) return before[lane][s];
         if (s >= 16 && s < 20) return before[lane - 2][s + 4];
         if (s >= 20) return before[lane][s - 4];
         return before[lane][s];
     }},
    {"paste over the lane's end writes up to step 63", 3,
     [](Ondrix& e) {
         // Part 3 steps 0..3 are lane steps 48..51. Pasted at page step 14 (lane step 62), only 48
         // and 49 fit.
         e.copySeqBlock(0, 0, 0, 0, 0, 3);
         e.pasteSeqBlock(false, 4, 14, 0, 0, 0, 0);
         return 0;
     },
     0,
     [](int lane, int s, const tGrid& before) {
         if (lane == 4 && s >= 62) return before[0][48 + s - 62];
         return before[lane][s];
     }},
    {"paste with an empty clipboard copies the block first", 0,
     [](Ondrix& e) {
         // The paste with an empty clipboard first copies lane 0 steps 2..3, then writes them to
         // lane 1 steps 8..9.
         e.pasteSeqBlock(false, 1, 8, 0, 0, 2, 3);
         return 0;
     },
     0,
     [](int lane, int s, const tGrid& before) {
         if (lane == 1 && (s == 8 || s == 9)) return before[0][s - 6];
         return before[lane][s];
     }},
    {"delete closing the gap", 0, [](Ondrix& e) { return e.deleteSeqBlock(true, 0, 0, 0, 4, 2, 5), 0; }, 0,
     onLanes(0, 4,
             [](int s, const tCell* lane) {
                 if (s < 2) return lane[s];
                 if (s < 60) return lane[s + 4];
                 return cleared();
             })},
    {"delete leaving the gap", 2, [](Ondrix& e) { return e.deleteSeqBlock(false, 0, 0, 3, 3, 0, 15), 0; }, 0,
     onLanes(3, 3, [](int s, const tCell* lane) { return s >= 32 && s < 48 ? cleared() : lane[s]; })},
    // Ranges from outside are cut to the five lanes, the 16 steps of the page and the four parts.
    {"lane 7 changes nothing", 0, [](Ondrix& e) { return e.doubleSeqBlock(true, 0, 0, 7, 7, 0, 3); }, 0,
     onLanes(0, -1, nullptr)},
    {"steps 20..40 change nothing", 0,
     [](Ondrix& e) { return e.deleteSeqBlock(true, 0, 0, 0, 4, 20, 40), 0; }, 0, onLanes(0, -1, nullptr)},
    {"part 5 is the last part, lanes -2..1 are 0..1", 5,
     [](Ondrix& e) { return e.deleteSeqBlock(false, 0, 0, -2, 1, 15, 15), 0; }, 0,
     onLanes(0, 1, [](int s, const tCell* lane) { return s == 63 ? cleared() : lane[s]; })},
    {"paste at lane 7 or step 16 changes nothing", 0,
     [](Ondrix& e) {
         // Lane 7, step 16 and lane -1 all fall outside the page, so each paste is dropped.
         e.copySeqBlock(0, 0, 0, 4, 0, 15);
         e.pasteSeqBlock(true, 7, 0, 0, 0, 0, 0);
         e.pasteSeqBlock(true, 0, 16, 0, 0, 0, 0);
         e.pasteSeqBlock(true, -1, 0, 0, 0, 0, 0);
         return 0;
     },
     0, onLanes(0, -1, nullptr)},
    {"a block larger than the clipboard is cut to 5 x 16 and its paste to the lanes below", 0,
     [](Ondrix& e) {
         // The copy is cut to 5 lanes by 16 steps, giving the check value 5 * 100 + 16 = 516.
         // Pasted at lane 3, only lanes 3..4 fit.
         e.copySeqBlock(0, 0, 0, 9, -4, 30);
         e.pasteSeqBlock(false, 3, 0, 0, 0, 0, 0);
         return e.seqClipboard.laneCount * 100 + e.seqClipboard.stepCount;
     },
     516,
     [](int lane, int s, const tGrid& before) {
         if (lane >= 3 && s < 16) return before[lane - 3][s];
         return before[lane][s];
     }},
};

class SeqBlockEdit : public EngineTest, public ::testing::WithParamInterface<tBlockCase> {};

TEST_P(SeqBlockEdit, LeavesEveryStepAsExpectedAndNothingElse) {
    const tBlockCase& c = GetParam();
    SCOPED_TRACE(c.name);
    Ondrix& e = engine();
    e.prmSetCurChan(editedChan);
    // The part goes in as part / 3, so part 3 is 1.0. Parts above 3 are held at 3 here and set raw
    // on the state further down.
    e.setParam(prm::chanIndex(editedChan, prm::seqPart), static_cast<float>(c.part > 3 ? 3 : c.part) / 3.0f);
    for (int lane = 0; lane < numSeqLanes; ++lane)
        for (int s = 0; s < numSeqSteps; ++s) {
            const tCell cell = startCell(lane, s);
            e.setParam(stepIndex(lane, s), static_cast<float>(cell.code + 48) / 100.0f);
            e.setParam(stepIndex(lane, s) + 1, cell.volume);
        }
    // The expectations are read back from the engine's state rather than from startCell, so they
    // follow whatever setParam stored.
    tGrid before;
    for (int lane = 0; lane < numSeqLanes; ++lane)
        for (int s = 0; s < numSeqSteps; ++s) {
            const tSeqStep& step = e.stateLive.chan[editedChan].lane[lane].step[s];
            before[lane][s] = {step.code, step.volume};
        }
    // Every parameter is recorded before the edit so that anything the edit touches outside the
    // step parameters shows up afterwards.
    std::vector<float> program(prm::numParams);
    for (int i = 0; i < prm::numParams; ++i)
        program[i] = e.getParam(i);
    // A part outside 0..3 reaches the engine only as the edit's own argument.
    if (c.part > 3) e.stateLive.chan[editedChan].seqPart = c.part;

    EXPECT_EQ(c.edit(e), c.result);

    std::vector<bool> isStep(prm::numParams);
    for (int lane = 0; lane < numSeqLanes; ++lane)
        for (int s = 0; s < numSeqSteps; ++s) {
            const tSeqStep& step = e.stateLive.chan[editedChan].lane[lane].step[s];
            const tCell expected = c.expect(lane, s, before);
            EXPECT_EQ((tCell{step.code, step.volume}), expected) << "lane " << lane << " step " << s;
            // Written as parameters: the program holds what the engine plays.
            EXPECT_FLOAT_EQ(e.getParam(stepIndex(lane, s)), (step.code + 48) / 100.0f);
            EXPECT_FLOAT_EQ(e.getParam(stepIndex(lane, s) + 1), step.volume);
            // Both parameters of each step are marked so the final loop skips them.
            isStep[stepIndex(lane, s)] = isStep[stepIndex(lane, s) + 1] = true;
        }
    // Every other parameter must equal its value from before the edit.
    for (int i = 0; i < prm::numParams; ++i)
        if (!isStep[i]) {
            EXPECT_EQ(e.getParam(i), program[i]) << "parameter " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeqBlockEdit, ::testing::ValuesIn(blockCases), tCaseName());

} // namespace
