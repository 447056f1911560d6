#pragma once

// What the pattern and the lane targets share: one input is the file, read by the editor's reader
// and applied as the editor applies it, through the engine's setParam to channel 1 of the instance
// made once per process, which then renders one block. An accepted file leaves every stored value
// finite and within 0..1 and changes nothing outside the locals it holds (and "Seq.Part" for a
// pattern); a refused one is too short and changes nothing at all.

#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"

#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace fuzz {

inline constexpr int fileChannel = 0;
inline constexpr int32_t fileBlockSize = 64;

// The input as the file `name` in the user folder; read(path) reads it into the target's values
// and gives the reader's result, apply(engine) applies them. inFile(index) says whether a stored
// index may change when an accepted file is applied.
template <class tRead, class tApply, class tInFile>
void runSeqFileInput(const uint8_t* data, std::size_t size, const char* name, std::size_t fileSize,
                     tRead read, tApply apply, tInFile inFile) {
    tInstance& instance = keeper();
    instance.backToFresh();
    Ondrix& engine = instance.engine();
    const std::string file = userFolder() + name;
    writeFile(file, data, size);

    const auto before = std::make_unique<tProgram>(*engine.getCurProgram());
    const int result = read(kavoStr(file.c_str()));
    noteVerdict(result == fileOK);
    if (result == fileOK) {
        check(size >= fileSize, "only a file of the whole size is accepted");
        apply(engine);
        const tProgram& after = *engine.getCurProgram();
        checkProgram(after);
        for (int index = 0; index < tProgram::numParams; ++index)
            if (!inFile(index))
                check(std::memcmp(&before->values[4 * index], &after.values[4 * index], 4) == 0,
                      "a file changes only the values it holds");
    } else {
        check(result == fileInvalidData && size < fileSize, "only a short file is refused");
        check(std::memcmp(before.get(), engine.getCurProgram(), sizeof(tProgram)) == 0,
              "a refused file changes nothing");
    }
    instance.render(fileBlockSize);
}

} // namespace fuzz
