// The editor's queue of parameter changes, as the shell sees it. The editor object that a plug-in
// holds implements it when it can show parameter changes; the shell then hands every change it is
// asked to send to the editor through this one call.
#pragma once

class kavoVSTParamQueue {
public:
    // Queues one change: a parameter index or editor event number and a pointer-sized value. Called
    // from any thread, also from the audio thread while the instance lock is held: the queue has its
    // own lock and allocates nothing while it has room.
    virtual void addParamChange(int index, void* value) = 0;

protected:
    ~kavoVSTParamQueue() = default;
};
