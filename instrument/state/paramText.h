#pragma once

// What a parameter value means: its float, integer and switch forms, its display text, the name
// and unit label of its parameter, and the value of a typed text. Each is a pure function of the
// index, the value and what a tParamEnv tells about the parameter's channel, so the same code
// serves the engine, the host and the editor.

// Room for every text written here, terminating zero included.
inline constexpr int kParamTextSize = 64;

// The state the conversions read: the instrument answers from its live engine state and its
// loaded wavetable banks.
class tParamEnv {
public:
    // The channel's live mode: 0 melody, otherwise drum. The meaning of locals 698..1,805 follows it.
    virtual int chanMode(int chan) const = 0;
    // The channel's live "LFO.BPM Sync" (melody channels).
    virtual bool chanLFOBPMSync(int chan) const = 0;
    // Writes the text of parameter `param` (0..2) of the effect in insert slot `slot` (0, 1) of the
    // channel; false, and nothing written, when the slot holds no effect.
    virtual bool insertText(int chan, int slot, int param, float value, char* text) const = 0;
    // Writes the text of parameter `param` (0..3) of send effect `send` (0 chorus, 1 reverb); false
    // when there is none.
    virtual bool sendText(int send, int param, float value, char* text) const = 0;
    // Writes the name of the loaded wavetable that the flat wave number (category x 128 +
    // wavetable) selects; false when it selects none.
    virtual bool wavetableName(int number, char* text) const = 0;

protected:
    ~tParamEnv() = default;
};

// The three forms of a value: the float v, the switch v >= 0.5 and the parameter's integer form.
// v is first limited to 0..1, a value that is not finite reading as 0, so that every integer form
// stays inside the table it indexes.
void paramValue2param(const tParamEnv& env, int index, float value, float* f, int* i, bool* b);

// Display text of a value (at most kParamTextSize bytes with the zero); true when not empty.
// Indices outside the stored parameters give the empty text.
bool paramValue2string(const tParamEnv& env, int index, float value, char* text);

// Value of a typed text in the parameter's own unit; true when the text was converted. The value
// is always written (the number read when the parameter takes no typed text, 0 when that is not
// finite); a result that is not finite is not converted.
bool paramString2value(const tParamEnv& env, int index, const char* text, float* value);

// Name of a parameter: with `bare` false prefixed "CH%02d:" with its channel, with `bare` true
// prefixed "Melody:" or "Drum:" for melody and drum parameters only. Empty outside the stored
// parameters and for parameters without a name.
void paramName(const tParamEnv& env, int index, bool bare, char* text);

// Unit label of a parameter; empty where it has none.
void paramLabel(const tParamEnv& env, int index, char* text);
