// The instrument's side of its editor: the few calls the engine makes straight into the editor
// object it owns. Every other report travels through the shell's queue (sendParamChange), which
// reaches the editor only when it registered itself with the shell as the host's editor.
//
// The engine knows the editor only through this interface, so that it builds, runs and is tested
// without the drawing kit. The editor comes from a process-wide factory: none is installed unless
// a library that has an editor installs one, so an instance without it shows the host no editor.
#pragma once

class Ondrix;

class tEditorLink {
public:
    tEditorLink() = default;
    tEditorLink(const tEditorLink&) = delete;
    tEditorLink& operator=(const tEditorLink&) = delete;
    // The instrument deletes its editor, while the engine still stands.
    virtual ~tEditorLink() = default;

    // Drops the parameter changes queued and not yet shown: a program change shows everything
    // anew.
    virtual void resetParamChanges() = 0;
    // Shows the tempo, the tempo switch and channel 1's name again.
    virtual void updateGlobalParams() = 0;
    // Queues a stored value to be shown: the engine's bulk re-send comes this way, under the
    // instance lock.
    virtual void addParamChange(int index, float value) = 0;
    // The host suspends or resumes the instrument: the display stops or starts following it.
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // Channels of the patch the engine last loaded into the channel being edited (a combination
    // has more than one); the engine clears it on a program change.
    int patchChannelCount = 0;
};

// Makes the editor of an instrument (the instrument owns it and deletes it); null for none. Runs
// inside the host's open request, under the instance lock and kavoVSTSyncCS: it may read the
// engine (syncConfig comes after both) but must not change the configuration, which saves a file.
using tEditorFactory = tEditorLink* (*)(Ondrix& instrument);

// Installs the factory that the host's open request makes the editor with (null: none, the
// start-up state). Returns the one it replaces. Any thread.
tEditorFactory setEditorFactory(tEditorFactory factory);
tEditorFactory editorFactory();
