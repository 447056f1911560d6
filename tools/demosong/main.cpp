// ondrix-demosong: writes the demo song, the Standard MIDI File kept as tools/demosong/demo.mid.
#include "tools/common/songWriterMain.h"
#include "tools/demosong/demoSong.h"

int main(int argc, char** argv) {
    return writeSongMain(argc, argv, "ondrix-demosong",
                         "usage: ondrix-demosong FILE.mid\n"
                         "Writes the demo song that the README's run command and the end-to-end test play.\n",
                         demoSongFile());
}
