// ondrix-gmsong: writes the General MIDI arrangement that the engine benchmark renders.
#include "tools/common/songWriterMain.h"
#include "tools/gmsong/gmSong.h"

int main(int argc, char** argv) {
    return writeSongMain(argc, argv, "ondrix-gmsong",
                         "usage: ondrix-gmsong FILE.mid\n"
                         "Writes the General MIDI arrangement that the engine benchmark renders.\n",
                         gmSongFile());
}
