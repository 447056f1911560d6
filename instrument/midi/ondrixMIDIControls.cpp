// Resetting the MIDI controller state of the channels.
#include "instrument/Ondrix.h"

namespace {

constexpr int noParameterNumber = 0x7F7F; // no RPN or NRPN selected
constexpr float resetVolume = 100.0f;
constexpr float resetPan = 64.0f;
constexpr float resetExpression = 127.0f;

} // namespace

void Ondrix::resetMIDIControls(int ch, bool keep) {
    if (ch >= numChannels) return;
    kavoSyncScope hold(instanceLock);
    const int first = ch < 0 ? 0 : ch;
    const int last = ch < 0 ? numChannels - 1 : ch;
    for (int c = first; c <= last; ++c) {
        tChanMIDI& midi = chanMIDI[c];
        if (!keep) {
            midi = tChanMIDI{};
            midi.rhythmPart = c == rhythmChan;
            midi.polyMode = 0;
        }
        // Set here as well as through the message: every renderer reads it, and without the
        // centre every note would sound two semitones flat until the first bend message.
        midi.pitchBend = pitchBendCentre;
        centreBend(c);
        midi.midiVolume[0] = midi.midiVolume[1] = resetVolume;
        midi.midiPan[0] = midi.midiPan[1] = resetPan;
        midi.midiExpression[0] = midi.midiExpression[1] = resetExpression;
        midi.sostenuto = 0;
        midi.sustain = 0;
        midi.nrpn = noParameterNumber;
        midi.rpn = noParameterNumber;
        midi.dataEntry = 0;
    }
}
