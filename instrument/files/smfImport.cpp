#include "instrument/files/smfImport.h"

#include "instrument/files/dataFileHeader.h"
#include "instrument/files/dataFileReader.h"
#include "instrument/sequencer/sequencer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int maxRate = 7;
constexpr unsigned long long chunkHeadBytes = 8;
constexpr uint32_t headerBytes = 6; // format, track count, division
// A length that reads as negative in a signed field: no file holds such a chunk.
constexpr uint32_t lengthSignBit = 0x80000000u;
constexpr uint32_t divisionTimeCode = 0x8000;
// Track times stop growing here: far past step 63 at the slowest grid (a division of 0x7FFF at
// a whole note per step), and small enough that shifting by the rate cannot overflow.
constexpr uint64_t timeLimit = uint64_t{1} << 40;
constexpr float maxVelocity = 127.0f;

uint32_t big16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}

uint32_t big32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The bytes of one chunk, in order and never beyond its end. A chunk is read through a small
// window rather than whole, so that its length costs no memory.
class tChunkBytes {
public:
    tChunkBytes(tDataFileReader& in, uint32_t length) : in(in), left(length) {}

    // False at the end of the chunk, or when the file cannot give its bytes.
    bool next(uint8_t& byte) {
        if (at == filled && !refill()) return false;
        byte = window[at++];
        return true;
    }
    bool skip(uint32_t count) {
        const uint32_t buffered = filled - at;
        if (count <= buffered) {
            at += count;
            return true;
        }
        count -= buffered;
        at = filled;
        if (count > left) return false;
        left -= count;
        return in.skip(count);
    }
    // At most four bytes, as the format allows: a longer run ends after the fourth.
    bool varLen(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte;
            if (!next(byte)) return false;
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) break;
        }
        return true;
    }
    // Passes over what the track did not read; false when the file failed.
    bool finish() {
        at = filled;
        const bool skipped = in.skip(left);
        left = 0;
        return skipped && !in.failed();
    }

private:
    bool refill() {
        if (left == 0) return false;
        const uint32_t bytes = std::min<uint32_t>(left, sizeof window);
        if (!in.read(window, bytes)) return false;
        left -= bytes;
        at = 0;
        filled = bytes;
        return true;
    }

    tDataFileReader& in;
    uint32_t left; // in the file, after the window
    uint8_t window[512];
    uint32_t at = 0;
    uint32_t filled = 0;
};

class tSmfWalk {
public:
    tSmfWalk(tSmfTarget& target, int rate, int lane)
        : target(target), rate(std::clamp(rate, 0, maxRate)), lane(lane) {
        std::fill(std::begin(baseKey), std::end(baseKey), -1);
    }

    int walk(tDataFileReader& in) {
        if (in.getResult() != fileOK) return fileNotAccessible;
        // A rest shorter than a chunk head holds no chunk.
        while (in.left() >= chunkHeadBytes) {
            uint8_t head[chunkHeadBytes];
            if (!in.read(head, sizeof head)) return fileNotAccessible;
            const uint32_t length = big32(head + 4);
            if ((length & lengthSignBit) || length > in.left()) return fileWrongFormat;
            if (std::memcmp(head, "MThd", 4) == 0) {
                const int result = readHeader(in, length);
                if (result != fileOK) return result;
            } else if (std::memcmp(head, "MTrk", 4) == 0) {
                tChunkBytes bytes(in, length);
                readTrack(bytes);
                if (!bytes.finish()) return fileNotAccessible;
            } else if (!in.skip(length)) {
                return fileNotAccessible;
            }
        }
        return fileOK;
    }

private:
    // What a track knows of a lane; each track starts afresh.
    struct tLaneWork {
        int pendingKey = -1;
        int pendingStep = -1;
        float lastVelocity = 1.0f;
    };

    int readHeader(tDataFileReader& in, uint32_t length) {
        if (length < headerBytes) return fileWrongFormat;
        uint8_t fields[headerBytes];
        if (!in.read(fields, sizeof fields) || !in.skip(length - headerBytes)) return fileNotAccessible;
        const uint32_t value = big16(fields + 4);
        // Neither gives a grid of ticks: 0 would divide by zero, and a time-code division counts
        // frames, not beats.
        if (value == 0 || (value & divisionTimeCode)) return fileWrongFormat;
        division = value;
        return fileOK;
    }

    // The step of a track time: time / (division x 2^(2 - rate)) rounded down, computed as
    // time x 2^rate / (4 x division) so that no grid of a fraction of a tick is truncated.
    // Before any header a tick is a step.
    uint64_t stepAt(uint64_t time) const {
        if (division == 0) return time;
        return (time << rate) / (uint64_t{4} * division);
    }

    void readTrack(tChunkBytes& bytes) {
        std::fill(std::begin(work), std::end(work), tLaneWork{});
        highest = -1;
        uint64_t time = 0;
        uint8_t running = 0; // the last channel status; meta and system-exclusive events keep it
        for (;;) {
            uint32_t delta = 0;
            uint8_t first = 0;
            if (!bytes.varLen(delta) || !bytes.next(first)) break;
            time = std::min(time + delta, timeLimit);
            uint8_t status = first;
            const bool haveData = !(first & 0x80); // running status: the byte is the first data byte
            if (haveData) {
                // A data byte with no status to use: nothing after it can be read.
                if (!running) break;
                status = running;
            }

            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                uint8_t type = 0;
                uint32_t length = 0;
                if (status == 0xFF && !bytes.next(type)) break;
                if (!bytes.varLen(length) || !bytes.skip(length)) break;
                continue;
            }
            // The other system statuses carry no length: the rest of the track cannot be read.
            if (status >= 0xF0) break;

            running = status;
            const uint8_t kind = status & 0xF0;
            const int dataCount = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            uint8_t data[2] = {first, 0};
            int have = haveData ? 1 : 0;
            for (; have < dataCount; ++have)
                if (!bytes.next(data[have])) break;
            if (have < dataCount) break;
            const int key = data[0] & 0x7F;
            const int velocity = data[1] & 0x7F;
            const uint64_t step = stepAt(time);
            if (step >= static_cast<uint64_t>(numSeqSteps)) continue;
            const int laneIndex = lane >= 0 ? lane : (status & 0x0F) % numSeqLanes;
            if (kind == 0x90 && velocity > 0)
                noteOn(laneIndex, static_cast<int>(step), key, velocity);
            else if (kind == 0x80 || kind == 0x90)
                noteOff(laneIndex, static_cast<int>(step), key);
        }
        if (highest >= target.length) target.length = std::min(highest + 1, numSeqSteps);
    }

    // The free steps strictly between the lane's pending note and `step` continue that note.
    void holdPending(int laneIndex, int step) {
        const tLaneWork& w = work[laneIndex];
        for (int s = w.pendingStep + 1; s < step; ++s) {
            tSeqStep& at = target.step[laneIndex][s];
            if (at.code == seqCodeOff) at = {seqCodeContinue, w.lastVelocity};
        }
    }

    void noteOn(int laneIndex, int step, int key, int velocity) {
        tLaneWork& w = work[laneIndex];
        if (w.pendingKey >= 0) holdPending(laneIndex, step);
        int& base = baseKey[laneIndex];
        if (base < 0) {
            base = key;
            if (lane < 0) target.base[laneIndex] = key;
        }
        tSeqStep& at = target.step[laneIndex][step];
        // A step that already starts a note keeps it.
        if (at.code > seqMaxNoteOffset) {
            w.pendingKey = key;
            w.lastVelocity = static_cast<float>(velocity) / maxVelocity;
            at = {std::clamp(key - base, -seqMaxNoteOffset, seqMaxNoteOffset), w.lastVelocity};
        }
        w.pendingStep = step;
        highest = std::max(highest, step);
    }

    void noteOff(int laneIndex, int step, int key) {
        tLaneWork& w = work[laneIndex];
        if (key == w.pendingKey) {
            holdPending(laneIndex, step);
            tSeqStep& at = target.step[laneIndex][step];
            if (at.code > seqMaxNoteOffset) at = {seqCodeContinueEnd, w.lastVelocity};
            w.pendingKey = -1;
            w.pendingStep = -1;
        }
        highest = std::max(highest, step);
    }

    tSmfTarget& target;
    const int rate;
    const int lane;
    uint32_t division = 0; // 0 until a header gives one
    tLaneWork work[numSeqLanes];
    // Per lane, the key its codes count from: its first note in the file. A lane's steps from every
    // track share it, as they share the one base note the lane plays them from.
    int baseKey[numSeqLanes];
    int highest = -1; // the highest step a note of the track touched
};

} // namespace

int smfImport(const kavoStr& path, int rate, int lane, tSmfTarget& target) {
    tDataFileReader in(path);
    tSmfWalk walk(target, rate, lane);
    return walk.walk(in);
}
