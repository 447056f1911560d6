// The preference store: text values under text keys, kept per application identifier in two
// domains, the current user's and the machine-wide one.
//
// Each domain and application has one UTF-8 file "<application id>.prefs":
//
//   user domain          $XDG_CONFIG_HOME, else home + "/.config"
//   machine-wide domain  the first entry of $XDG_CONFIG_DIRS, else "/etc/xdg"
//
// (relative XDG values count as unset, as the XDG rules say; every value is read through
// osEnvironment()). An empty application id stands for the running executable's short name.
//
// The file holds one "key=value" line per key. A backslash, a line feed and a carriage return are
// written as "\\", "\n" and "\r", and an "=" in a key as "\="; everything else stands as it is, so
// blanks, ";" and "=" in values survive. A line without an unescaped "=" is skipped; of two lines
// with the same key the last counts.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class OsPreferenceDomain { user, machine };

// The file of the domain and application. False when the domain has no folder (no home for the
// user domain) or the application id cannot name a file ("/" in it, ".", "..").
bool osPreferenceFile(OsPreferenceDomain domain, const std::string& application, std::string* path);

// Far above what any product stores; a larger file is not ours to read, nor to overwrite.
inline constexpr std::size_t kOsPreferencesMaxFileBytes = 1u << 20;

// The entries of one file, in file order.
using OsPreferenceEntries = std::vector<std::pair<std::string, std::string>>;
std::string osPreferencesFormat(const OsPreferenceEntries& entries);
OsPreferenceEntries osPreferencesParse(std::string_view text);

// Replaces the file with the text so that a failure leaves the old file as it was; true when the
// new text is in place. The store does not write files itself: the framework hands it its safe
// writer.
using OsPreferenceWriter = std::function<bool(const std::string& path, const std::string& text)>;

class OsPreferenceStore {
public:
    explicit OsPreferenceStore(OsPreferenceWriter writer);

    // The value of the key; false when the file or the key is missing or the file cannot be read
    // (value then untouched).
    bool get(OsPreferenceDomain domain, const std::string& application, const std::string& key,
             std::string* value);

    // Reads the file again (so keys that another process wrote meanwhile survive), sets the key and
    // writes the file back, making its folder when missing. False on any failure, the file then as
    // it was; a file that exists but cannot be read is never overwritten.
    bool set(OsPreferenceDomain domain, const std::string& application, const std::string& key,
             const std::string& value);

private:
    // Serialises the read-change-write of this process; other processes re-read before they write.
    std::mutex lock;
    OsPreferenceWriter writer;
};
