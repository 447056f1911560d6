/*
 * Stores one drum slot's values as a byte-order mark followed by the floats. The image builder
 * serves the writer, and the reader swaps the values when the mark is not this machine's.
 */
#include "editor/files/drumSlotFile.h"

#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"

tByteImage drumSlotImage(const tDrumSlotValues& values, tByteOrder order) {
    tByteImage image;
    image.reserve(drumSlotFileSize);
    // The mark for the other order is derived from this machine's, so the builder can also write
    // the opposite order.
    constexpr char otherEndianMark = machineEndianMark == 'L' ? 'B' : 'L';
    image.push_back(
        static_cast<unsigned char>(order == tByteOrder::machine ? machineEndianMark : otherEndianMark));
    tByteWriter(image, order).putArray(values.data(), values.size());
    return image;
}

int readDrumSlot(const kavoStr& path, tDrumSlotValues* values) {
    tDataFileReader in(path);
    if (in.getResult()) return in.getResult();
    // Read into a scratch copy: a short file leaves the caller's values as they were.
    char mark = 0;
    tDrumSlotValues read{};
    if (!in.read(&mark, 1)) return fileInvalidData;
    // Any mark but this machine's, including an unknown byte, means the values are swapped.
    in.setSwap(mark != machineEndianMark);
    if (!in.values(read.data(), read.size())) return fileInvalidData;
    *values = read;
    return fileOK;
}

int writeDrumSlot(const kavoStr& path, const tDrumSlotValues& values) {
    const tByteImage image = drumSlotImage(values);
    kavoFileAtomic file(path);
    if (file.getError()) return fileNotAccessible;
    file.write(image.data(), 1, image.size());
    // Any nonzero result from commit is reported as fileNotAccessible.
    return file.commit() == 0 ? fileOK : fileNotAccessible;
}
