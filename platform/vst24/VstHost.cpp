#include "platform/vst24/VstHost.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace {

// The host whose load() is calling an entry point on this thread: the plug-in may call back before
// the host has seen its record.
thread_local VstHost* hostBeingLoaded = nullptr;

// Finds name in the library itself. A handle's lookup also searches the libraries it depends on,
// and a symbol named "main" found there is not this library's entry point.
void* ownSymbol(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (!symbol) return nullptr;
    link_map* libraryMap = nullptr;
    link_map* symbolMap = nullptr;
    Dl_info info{};
    if (dlinfo(library, RTLD_DI_LINKMAP, &libraryMap) != 0) return nullptr;
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP)) return nullptr;
    return symbolMap == libraryMap ? symbol : nullptr;
}

} // namespace

VstHost::~VstHost() {
    unload();
}

bool VstHost::fail(const std::string& message) {
    lastError = message;
    return false;
}

bool VstHost::load(const std::string& path) {
    unload();
    lastError.clear();
    // dlopen searches the system's library folders for a bare name; a user who names a file means
    // that file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    struct stat status {};
    if (stat(file.c_str(), &status) != 0)
        return fail("cannot open plug-in library " + path + ": no such file");
    if (!S_ISREG(status.st_mode)) return fail("cannot open plug-in library " + path + ": not a file");

    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        return fail("cannot load plug-in library " + path + ": " + (why ? why : "unknown error"));
    }
    void* entry = ownSymbol(library, "VSTPluginMain");
    if (!entry) entry = ownSymbol(library, "main");
    if (!entry) {
        dlclose(library);
        library = nullptr;
        return fail(path + " is not a VST 2.4 plug-in: it exports neither VSTPluginMain nor main");
    }

    return enter(reinterpret_cast<EntryPoint>(entry), path);
}

bool VstHost::loadLinked(EntryPoint entry, const std::string& name) {
    unload();
    lastError.clear();
    return enter(entry, name);
}

bool VstHost::enter(EntryPoint entry, const std::string& name) {
    hostBeingLoaded = this;
    AEffect* built = entry(&VstHost::callback);
    hostBeingLoaded = nullptr;
    if (!built) {
        if (library) dlclose(library);
        library = nullptr;
        return fail(name + " built no plug-in instance (its entry point returned nothing)");
    }
    if (built->magic != kEffectMagic || !built->dispatcher) {
        // The object may be alive and running code of the library: keep the library loaded.
        library = nullptr;
        return fail(name + " is not a VST 2.4 plug-in: its record is not one");
    }
    // Hosts keep their own pointer in the first reserved slot; a plug-in never touches it.
    built->resvd1 = reinterpret_cast<intptr_t>(this);
    plugin = built;
    return true;
}

void VstHost::unload() {
    if (plugin) {
        plugin->dispatcher(plugin, effClose, 0, 0, nullptr, 0.0f);
        plugin = nullptr;
    }
    if (library) {
        dlclose(library);
        library = nullptr;
    }
}

intptr_t VstHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    if (!plugin) return 0;
    if (opcode == effClose) {
        // The plug-in deletes itself: forget the record before it goes.
        AEffect* closing = plugin;
        plugin = nullptr;
        return closing->dispatcher(closing, opcode, index, value, ptr, opt);
    }
    return plugin->dispatcher(plugin, opcode, index, value, ptr, opt);
}

intptr_t VstHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt) {
    VstHost* host = effect && effect->resvd1 ? reinterpret_cast<VstHost*>(effect->resvd1) : hostBeingLoaded;
    if (!host) return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->hostCall(opcode, index, value, ptr, opt);
}
