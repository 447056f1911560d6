#pragma once

// How the editor's labels show a value: the texts of the note, number, semitone, voice-limit,
// sequence-length, lane-base, root and tuning fields, the on/off form of a button, and the button
// of a group that a value lights. Pure functions of the normalised value 0..1.
//
// A value reaches them from the engine's reports but also from the editor's own calls and event
// payloads, so every one that turns the value into an integer first brings it into 0..1 (a value
// that is not a number reads as 0): no table is read outside, no integer conversion overflows.
// The texts are the editor's, which differ from the engine's parameter texts in places ("OFF" for
// a root above the notes, "IN3" for a lane's third input).

#include <string>

namespace displayForm {

// v in 0..1; a value that is not a number is 0.
float unit(float v);
// v x scale rounded to the nearest integer (halves away from zero) after unit(v): 0..scale.
int scaled(float v, int scale);

// n = v x 127: "C3" for 60, "C-2" for 0.
std::string note(float v);
// n = v x 127: "%d".
std::string number(float v);
// n = v x 96: "0" at 48, else "%+d" of n - 48.
std::string semitones(float v);
// n = v x 64: "LEG" for 0, "RET" for 1, else "%d".
std::string voiceLimit(float v);
// n = v x 1,023: "%d" of n + 1.
std::string masterVoiceLimit(float v);
// n = v x 63: "%d" of n + 1.
std::string seqLength(float v);
// n = v x 132: the note below 128, else "IN1" .. "IN5".
std::string laneBase(float v);
// n = v x 128: the note below 128, else "OFF".
std::string rootPitch(float v);
// The master tuning in hertz, "%.1f": 440.0 at 0.5.
std::string tuneHz(float v);
// A button's value: 1.0 for v of 0.5 or more, else 0.0 (not a number included).
float onOff(float v);

} // namespace displayForm
