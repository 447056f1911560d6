/*
 * Reads and writes text preferences through one process-wide preference store, which is built on
 * first use and saves its files only through writeSafely. Each public call turns the scope into a
 * domain, the key into a std::string and a null application into "", then forwards to the store's
 * get or set. Company and product are accepted and ignored. Reads copy into a buffer the caller
 * provides, cut to fit and always zero-terminated.
 */
#include "framework/platform/kavoProperty.h"

#include "framework/files/kavoFileAtomic.h"
#include "platform/os/osPreferences.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The store's files hold the user's settings: written only through the safe writer.
bool writeSafely(const std::string& path, const std::string& text) {
    // The atomic file is committed only at the end, so a failed write leaves the old file in
    // place. Empty text skips the write but still commits, and success means commit() returned 0.
    kavoFileAtomic file(kavoStr(path.c_str()));
    if (file.getError()) return false;
    if (!text.empty()) file.write(text.data(), 1, text.size());
    return file.commit() == 0;
}

OsPreferenceStore& store() {
    // A function-local static, built on the first call from any entry point; C++11 makes that
    // first construction thread-safe.
    static OsPreferenceStore preferences(writeSafely);
    return preferences;
}

OsPreferenceDomain domainOf(unsigned scope) {
    // Only the low 16 bits count: scope 0x10000 selects the machine domain, while 1 or 0x10001
    // select the user's.
    return (scope & 0xFFFFu) == 0 ? OsPreferenceDomain::machine : OsPreferenceDomain::user;
}

std::string textOf(const kavoStr& text) {
    return std::string(text.c(), std::size_t(text.clen()));
}

bool setText(unsigned scope, const kavoStr& key, const std::string& value, const char* application) {
    return store().set(domainOf(scope), application ? application : "", textOf(key), value);
}

} // namespace

bool kavoPropertyGetStr(unsigned scope, const char* company, const char* product, const kavoStr& key,
                        kavoStr* out, const char* application) {
    // Values longer than kavoPropertyTextSize - 1 bytes come back cut to that length; on failure
    // out is not written.
    char buffer[kavoPropertyTextSize];
    unsigned size = sizeof buffer;
    if (!kavoPropertyGetData(scope, company, product, key, buffer, &size, application)) return false;
    if (out) out->c(buffer);
    return true;
}

bool kavoPropertyGetData(unsigned scope, const char*, const char*, const kavoStr& key, void* buffer,
                         unsigned* size, const char* application) {
    // A size of 0 leaves no room for the terminating zero, so it is refused just like a null
    // buffer.
    if (!buffer || !size || *size == 0) return false;
    std::string value;
    if (!store().get(domainOf(scope), application ? application : "", textOf(key), &value)) return false;
    // Example: a 10-byte value with *size 4 gives count 3, the buffer gets three bytes plus a
    // zero, and *size becomes 4.
    const std::size_t count = std::min<std::size_t>(value.size(), *size - 1);
    std::memcpy(buffer, value.data(), count);
    static_cast<char*>(buffer)[count] = '\0';
    *size = unsigned(count + 1);
    return true;
}

bool kavoPropertySetStr(unsigned scope, const char*, const char*, const kavoStr& key, const kavoStr& value,
                        const char* application) {
    return setText(scope, key, textOf(value), application);
}

bool kavoPropertySetData(unsigned scope, const char*, const char*, const kavoStr& key, const void* data,
                         unsigned size, const char* application) {
    // Null data is allowed only with size 0, and it stores an empty value.
    if (!data && size) return false;
    const char* const bytes = static_cast<const char*>(data);
    // strnlen stops at the first zero or at size: bytes "ab\0cd" with size 5 store "ab".
    return setText(scope, key, bytes ? std::string(bytes, strnlen(bytes, size)) : std::string(), application);
}
