// Preferences: text values under text keys in the system's preference store, kept per application
// identifier in the current user's domain or in the machine-wide one.
//
// Scope: when its low 16 bits are 0 the machine-wide domain, else the current user's. The company
// and product arguments are accepted and not used on this platform. An application identifier that
// is null or empty stands for the running executable. Values are UTF-8 text.
#pragma once

#include "framework/core/kavoStr.h"

// Bytes kavoPropertyGetStr reads at most, terminating zero included: longer texts are cut to
// kavoPropertyTextSize - 1 bytes.
inline constexpr unsigned kavoPropertyTextSize = 4096;

// Reads the value of the key into out; false when there is none (out then untouched).
bool kavoPropertyGetStr(unsigned scope, const char* company, const char* product, const kavoStr& key,
                        kavoStr* out, const char* application = nullptr);

// Copies the value of the key with a terminating zero into buffer, whose size in bytes *size gives;
// a longer value is cut to *size - 1 bytes. *size then holds the bytes copied, the zero included.
// False when there is no value or no room (buffer and *size then untouched).
bool kavoPropertyGetData(unsigned scope, const char* company, const char* product, const kavoStr& key,
                         void* buffer, unsigned* size, const char* application = nullptr);

// Store the value under the key and write the store through; false when that fails, the stored
// values then as they were. The data form stores its bytes as text, up to the first zero.
bool kavoPropertySetStr(unsigned scope, const char* company, const char* product, const kavoStr& key,
                        const kavoStr& value, const char* application = nullptr);
bool kavoPropertySetData(unsigned scope, const char* company, const char* product, const kavoStr& key,
                         const void* data, unsigned size, const char* application = nullptr);
