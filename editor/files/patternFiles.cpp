#include "editor/files/patternFiles.h"

#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"

#include <cstring>
#include <vector>

int decodeSeqValues(std::span<const unsigned char> bytes, std::span<float> values) {
    const std::size_t size = 1 + sizeof(float) * values.size();
    if (bytes.size() < size) return fileInvalidData;
    // Only this machine's own mark means its own order; whatever else a file names, its values
    // came from the other one.
    const bool reverse = static_cast<char>(bytes[0]) != machineEndianMark;
    for (std::size_t i = 0; i < values.size(); ++i) {
        float value;
        std::memcpy(&value, bytes.data() + 1 + sizeof(float) * i, sizeof value);
        values[i] = byteSwappedIf(reverse, value);
    }
    return fileOK;
}

int readSeqValues(const kavoStr& path, std::span<float> values) {
    tDataFileReader in(path);
    if (in.getResult()) return in.getResult();
    // The file's own bytes up to the size of the format: the rest of a longer file is not ours
    // to read.
    std::vector<unsigned char> bytes(1 + sizeof(float) * values.size());
    bytes.resize(in.readUpTo(bytes.data(), bytes.size()));
    return decodeSeqValues(bytes, values);
}

tByteImage seqValuesImage(std::span<const float> values, tByteOrder order) {
    tByteImage image;
    image.reserve(1 + sizeof(float) * values.size());
    constexpr char otherEndianMark = machineEndianMark == 'L' ? 'B' : 'L';
    image.push_back(
        static_cast<unsigned char>(order == tByteOrder::machine ? machineEndianMark : otherEndianMark));
    tByteWriter(image, order).putArray(values.data(), values.size());
    return image;
}

int writeSeqValues(const kavoStr& path, std::span<const float> values) {
    const tByteImage image = seqValuesImage(values);
    kavoFileAtomic out(path);
    if (out.getError()) return fileNotAccessible;
    out.write(image.data(), 1, image.size());
    // commit() reports the first failure of any write, the flush, the close or the rename; the
    // old file is still in place after any of them.
    return out.commit() ? fileNotAccessible : fileOK;
}
