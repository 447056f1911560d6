#include "tools/soundset/bankImage.h"

#include "framework/files/kavoFileAtomic.h"
#include "instrument/files/byteSwap.h"
#include "instrument/files/dataFileHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// The mark of a machine of the other byte order.
constexpr char otherEndianMark = machineEndianMark == 'L' ? 'B' : 'L';

// Appends fields in one byte order.
class tImageWriter {
public:
    tImageWriter(tBankImage& image, tByteOrder order) : image(image), order(order) {}

    template <typename T> void put(T value) {
        unsigned char bytes[sizeof(T)];
        const T ordered = byteSwappedIf(order == tByteOrder::reversed, value);
        std::memcpy(bytes, &ordered, sizeof(T));
        image.insert(image.end(), bytes, bytes + sizeof(T));
    }
    // A text field of `size` bytes: the text cut to size - 1 bytes, then zeros.
    void putText(const std::string& text, size_t size) {
        const size_t used = std::min(text.size(), size - 1);
        image.insert(image.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
        image.insert(image.end(), size - used, 0);
    }
    void putHeader(tDataKind kind) {
        const char* const id = dataFileIdent(kind);
        image.insert(image.end(), id, id + dataIdentSize);
        image.push_back(order == tByteOrder::machine ? machineEndianMark : otherEndianMark);
        put<uint32_t>(kBankVersion);
    }

private:
    tBankImage& image;
    tByteOrder order;
};

} // namespace

tBankImage sampleBankImage(const std::vector<tSampleData>& samples, tByteOrder order) {
    tBankImage image;
    tImageWriter out(image, order);
    out.putHeader(dataSamples);
    out.put<int32_t>(static_cast<int32_t>(samples.size()));
    for (const tSampleData& sample : samples) {
        out.put<uint32_t>(sample.rate);
        out.put<uint32_t>(sample.loopStart);
        out.put<uint32_t>(static_cast<uint32_t>(sample.frames.size() * sizeof(int16_t)));
        for (const int16_t frame : sample.frames)
            out.put<int16_t>(frame);
    }
    return image;
}

tBankImage wavetableBankImage(uint32_t kind, const std::vector<tWavetableData>& wavetables,
                              tByteOrder order) {
    tBankImage image;
    tImageWriter out(image, order);
    out.putHeader(dataWavetables);
    out.put<uint32_t>(kind);
    out.put<int32_t>(static_cast<int32_t>(wavetables.size()));
    for (const tWavetableData& wavetable : wavetables) {
        out.putText(wavetable.name, kWavetableNameSize);
        out.put<uint8_t>(wavetable.keyFollow);
        out.put<int16_t>(static_cast<int16_t>(wavetable.regions.size()));
        for (const tSampleID& region : wavetable.regions) {
            out.put<int16_t>(region.bank);
            out.put<int16_t>(region.sample);
            out.put<int16_t>(region.rootKey);
            out.put<int16_t>(region.topKey);
        }
    }
    return image;
}

int writeBankFile(const kavoStr& path, const tBankImage& image) {
    kavoFileAtomic file(path);
    if (file.getError()) return file.getError();
    if (!image.empty()) file.write(image.data(), 1, image.size());
    return file.commit();
}
