// Whether this thread is inside one of the host's audio calls: a block (any of the three process
// slots) or a parameter change, which hosts send from their audio thread when they automate.
// Code that may run there and would otherwise allocate, log or wait asks it first.
#pragma once

// True while the calling thread runs inside a host's audio call into any plug-in record.
bool vstInAudioCall();

// Marks the calling thread as inside an audio call for the scope's lifetime. Scopes nest: the
// mark ends with the outermost one.
class vstAudioCallScope {
public:
    vstAudioCallScope();
    ~vstAudioCallScope();
    vstAudioCallScope(const vstAudioCallScope&) = delete;
    vstAudioCallScope& operator=(const vstAudioCallScope&) = delete;

private:
    bool outer;
};
