/*
 * Turns command-line note texts into note-on and note-off messages in a MidiSong, then puts those
 * messages in playing order. addNote splits the text at colons and checks every field before
 * adding anything, so a refused note leaves the song as it was. Because addMessage appends in call
 * order, sortNotes has to run after the last addNote.
 */
#include "tools/host/NoteList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The whole text must be one finite number: "1x" fails because strtod stops early, and "inf" or
// "nan" fail on isfinite.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    return stop == text.c_str() + text.size() && std::isfinite(value);
}

// Takes a number in [low, high] with no fraction: "64.0" gives 64, while "64.5" or "200" fail.
bool parseWhole(const std::string& text, int low, int high, int& value) {
    double number = 0.0;
    if (!parseNumber(text, number) || number != std::floor(number) || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

bool addNote(const std::string& text, MidiSong& song, std::string& error) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Splits at every colon, so "0:1:60:" has an empty fifth field, which parseNumber refuses.
    for (std::size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        fields.push_back(text.substr(from, colon - from));
    fields.push_back(text.substr(from));

    double start = 0.0, length = 0.0;
    int note = 0, velocity = 100, channel = 1;
    const bool valid = fields.size() >= 3 && fields.size() <= 5 && parseNumber(fields[0], start) &&
                       start >= 0.0 && parseNumber(fields[1], length) && length > 0.0 &&
                       parseWhole(fields[2], 0, 127, note) &&
                       (fields.size() < 4 || parseWhole(fields[3], 1, 127, velocity)) &&
                       (fields.size() < 5 || parseWhole(fields[4], 1, 16, channel));
    if (!valid) {
        error =
            "not a note: \"" + text +
            "\" (START:LENGTH:NOTE[:VELOCITY[:CHANNEL]], seconds, note 0-127, velocity 1-127, channel 1-16)";
        return false;
    }
    // Channels 1 to 16 become the status's low nibble 0 to 15; for example, channel 10 gives
    // note-on 0x99 and note-off 0x89.
    const auto status = static_cast<uint8_t>(channel - 1);
    const uint8_t on[3] = {static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(note),
                           static_cast<uint8_t>(velocity)};
    const uint8_t off[3] = {static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(note), 0};
    song.addMessage(start, on, 3);
    song.addMessage(start + length, off, 3);
    return true;
}

void sortNotes(MidiSong& song) {
    const auto isOn = [](const SongEvent& e) { return (e.bytes[0] & 0xF0) == 0x90; };
    // Events at equal times put every note-off before any note-on. stable_sort keeps addNote's
    // order among events of the same kind and time.
    std::stable_sort(song.events.begin(), song.events.end(), [&](const SongEvent& a, const SongEvent& b) {
        if (a.seconds != b.seconds) return a.seconds < b.seconds;
        return !isOn(a) && isOn(b);
    });
}
