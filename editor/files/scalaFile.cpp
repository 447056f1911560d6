#include "editor/files/scalaFile.h"

#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileAtomic.h"
#include "framework/shell/KestrovaVST.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/ondrixIdentity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The pitch class names of pitches 1 .. 12 in a written file.
constexpr const char* pitchNames[numPitchClasses] = {"C#", "D",  "D#", "E",  "F", "F#",
                                                     "G",  "G#", "A",  "A#", "B", "C"};

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The number the text starts with (an optional sign, digits, a fraction, an exponent); NaN when
// it starts with none or the number lies beyond a double.
double leadingNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : notANumber;
}

// The note count line's leading integer, with an optional sign; none, 0 or negative give 0, and a
// count above the pitch classes stops growing there, so that no digit string can overflow.
int leadingCount(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        count = std::min(count * 10 + (text[i] - '0'), numPitchClasses);
    return negative ? 0 : count;
}

// A pitch's value in cents: its first token, in cents with a ".", else a ratio "a/b" or a single
// number. Not a number, or a ratio that is not above 0 (whose logarithm is none), gives NaN.
double pitchCents(std::string_view line) {
    const std::string_view token = line.substr(0, line.find_first_of(" \t"));
    if (token.find('.') != std::string_view::npos) return leadingNumber(token);
    const std::size_t slash = token.find('/');
    double ratio = leadingNumber(token.substr(0, slash));
    if (slash != std::string_view::npos) ratio /= leadingNumber(token.substr(slash + 1));
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return notANumber;
    return 1200.0 * std::log2(ratio);
}

} // namespace

// ---- Reading ---------------------------------------------------------------------------------------

bool tScalaReader::feed(std::string_view piece) {
    for (const char c : piece) {
        if (done()) return false;
        if (taken == limit) {
            overLimit = true;
            return false;
        }
        ++taken;
        if (c == '\r' || (c == '\n' && !afterCR)) {
            endLine();
        } else if (c != '\n') {
            lineOpen = true;
            if (line.size() < scalaMaxLine) line.push_back(c);
        }
        afterCR = c == '\r';
    }
    return !done();
}

void tScalaReader::finish() {
    if (lineOpen && !overLimit) endLine();
}

bool tScalaReader::done() const {
    return overLimit || (linesCounted >= 2 && pitches >= std::min(noteCount, numPitchClasses));
}

void tScalaReader::endLine() {
    std::string_view text = line;
    if (!started && text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    started = true;
    text = trimmed(text);
    // The view is used up before the line is emptied.
    const bool comment = !text.empty() && text.front() == '!';
    if (done() || comment) {
    } else if (linesCounted == 0) {
        ++linesCounted; // the description
    } else if (linesCounted == 1) {
        ++linesCounted;
        noteCount = leadingCount(text);
    } else if (!text.empty()) {
        const int k = ++pitches;
        double cents = pitchCents(text);
        if (std::isfinite(cents))
            ++readable;
        else
            cents = 0.0;
        const double offset = std::round(cents) - 100.0 * k;
        const double limit = scalaOffsetLimit;
        result[k % numPitchClasses] = static_cast<int32_t>(std::clamp(offset, -limit, limit));
    }
    line.clear();
    lineOpen = false;
}

std::optional<tScalaOffsets> parseScala(std::string_view text) {
    if (text.size() > scalaMaxFileSize) return std::nullopt;
    tScalaReader reader;
    if (reader.feed(text)) reader.finish();
    if (!reader.isScale()) return std::nullopt;
    return reader.offsets();
}

int loadScala(const kavoStr& path, tScalaOffsets* offsets) {
    kavoFile file(path, kavoFileBase::kRead | kavoFileBase::kText);
    if (file.getError() || !file.isOpened()) return fileNotAccessible;
    // A file too large for a scale is refused unread, whatever it starts with. The reader keeps
    // to the same limit, should the file grow while it is read.
    const unsigned long long size = file.size();
    if (file.getError()) return fileNotAccessible;
    if (size > scalaMaxFileSize) return fileInvalidData;
    // A file is read only as far as its pitches go, in pieces: a huge file costs no memory.
    tScalaReader reader;
    char piece[4096];
    bool wantsMore = true;
    while (wantsMore) {
        const unsigned long long got = file.read(piece, 1, sizeof piece);
        if (got == 0) break;
        wantsMore = reader.feed({piece, static_cast<std::size_t>(got)});
    }
    if (wantsMore) reader.finish();
    if (!reader.isScale()) return fileInvalidData;
    *offsets = reader.offsets();
    return fileOK;
}

// ---- Writing ---------------------------------------------------------------------------------------

std::string scalaText(const char* fileName, const tTuningScale& scale) {
    std::string text = "! ";
    text += fileName ? fileName : "";
    text += "\n!\n";
    if (scale.index >= 0 && scale.index < numTuningPresets) {
        text += tuningScalePresetName[scale.index];
        text += ' ';
    }
    text += "(exported by ";
    text += Kestrova::vendorName;
    text += ' ';
    text += kOndrixProduct;
    text += ")\n!\n";
    text += " 12\t\tthe number of notes\n!\n";
    for (int k = 1; k <= numPitchClasses; ++k) {
        char row[64];
        std::snprintf(row, sizeof row, " %4d.0\t%s\n", 100 * k + scale.cents[k % numPitchClasses],
                      pitchNames[k - 1]);
        text += row;
    }
    return text;
}

int saveScala(const kavoStr& path, const tTuningScale& scale) {
    kavoFileAtomic file(path, kavoFileBase::kWriteNew | kavoFileBase::kText);
    if (file.getError()) return fileNotAccessible;
    const std::string text = scalaText(path.getFilenameC(), scale);
    file.write(text.data(), 1, text.size());
    return file.commit() == 0 ? fileOK : fileNotAccessible;
}
