// Notes given on the command line: START:LENGTH:NOTE[:VELOCITY[:CHANNEL]], times in seconds.
#pragma once

#include "tools/host/MidiSong.h"

#include <string>

// Adds the note's on and off messages to song; false, with error, for a text that is not a note.
bool addNote(const std::string& text, MidiSong& song, std::string& error);

// Brings the messages added by addNote into playing order: by time, and at the same time
// every note-off before any note-on, so a note that ends where the next one of its pitch begins
// does not cut that one short.
void sortNotes(MidiSong& song);
