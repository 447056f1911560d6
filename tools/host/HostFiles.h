// Whole files that the command-line host reads and writes: MIDI files and plug-in state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file; a file above limit bytes, a folder, a FIFO, a device or a socket is refused
// with a message saying which, before anything is read.
bool readWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error);

// Writes the whole file through the safe writer (framework/files/kavoFileAtomic.h): a temporary
// file renamed over the target only when every write, flush and close succeeded, so a failed save
// leaves the old file as it was. A link is followed to the file it names; a folder, device, FIFO
// or socket in the target's place is refused and left as it is; no folder is made.
bool writeFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error);
