// The host side of the interface: loads a plug-in library the way hosts on Linux do, builds one
// instance through its entry point and passes the plug-in's calls to hostCall. The command-line
// host and the test fixture derive from it.
#pragma once

#include "platform/vst24/AEffect.h"

#include <string>

class VstHost {
public:
    VstHost() = default;
    virtual ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    using EntryPoint = AEffect* (*)(audioMasterCallback);

    // Loads the library at path (a name without a folder is taken from the current folder, never
    // from the system's library path) and builds one instance. False, with error() telling why,
    // for a missing file, a library that is no plug-in, or a plug-in that builds no instance.
    bool load(const std::string& path);
    // Builds one instance through an entry point of code linked into this program, as load() does
    // through a library's; name stands for the plug-in in error(). False, with error() telling why,
    // when no instance or no plug-in record comes back.
    bool loadLinked(EntryPoint entry, const std::string& name);
    // Closes the instance (the plug-in deletes itself) and releases the library. A derived host
    // calls it in its own destructor: the plug-in may call back while it closes, and hostCall is
    // gone once this base's destructor runs.
    void unload();

    AEffect* effect() const { return plugin; }
    const std::string& error() const { return lastError; }

    // The plug-in's dispatcher; 0 without an instance.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

protected:
    // A request of this host's plug-in. It may come from any thread the plug-in runs on, and
    // already during load(), before effect() is set.
    virtual intptr_t hostCall(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) = 0;

private:
    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);
    bool fail(const std::string& message);
    // Runs the entry point and keeps the instance it builds. When it builds none, the library
    // (when one is loaded) is released.
    bool enter(EntryPoint entry, const std::string& name);

    void* library = nullptr;
    AEffect* plugin = nullptr;
    std::string lastError;
};

// A host that answers only its version: the instance sees no time information and every output
// connected. Programs that drive an instance of linked code in their own process use it (the
// benchmarks, the manual's pictures of the editor).
class VstVersionHost final : public VstHost {
public:
    ~VstVersionHost() override { unload(); }

protected:
    intptr_t hostCall(int32_t opcode, int32_t, intptr_t, void*, float) override {
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
};
