// The sequencer's and the arpeggiator's capture and release of the keys played on their channel.
// For now a captured key only counts as held and lights its lamp; the players that sound them come
// later and fill these in.
#include "instrument/Ondrix.h"

void Ondrix::seqCapture(int ch, int key, int velocity) {
    (void)velocity;
    pushHeldKey(ch, key);
    playKeyboard(ch, key, true);
}

void Ondrix::seqRelease(int ch, int key) {
    (void)ch;
    (void)key;
}

void Ondrix::arpCapture(int ch, int key, int velocity) {
    (void)velocity;
    pushHeldKey(ch, key);
    playKeyboard(ch, key, true);
}

void Ondrix::arpRelease(int ch, int key) {
    (void)ch;
    (void)key;
}
