/*
 * Locates, reads, parses and rewrites per-application preference files. osPreferenceFile turns a
 * domain and application id into a path through domainFolder. The store's get and set take its
 * mutex, read the whole file through readFile and parse it with osPreferencesParse into ordered
 * entries. set then replaces or appends one entry with setEntry, makes the parent folder and
 * passes the formatted text to the injected writer. appendEscaped and readField use the same four
 * escape sequences, so a formatted line parses back to the same key and value.
 */
#include "platform/os/osPreferences.h"

#include "platform/os/osEnvironment.h"
#include "platform/os/osFolders.h"
#include "platform/os/osRegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace {

// True only for a set variable whose value starts with '/'. An unset, empty or relative value
// leaves *value untouched, so the caller falls back.
bool absoluteVariable(const char* name, std::string* value) {
    std::string text;
    if (!osEnvironment().variable(name, &text) || text.empty() || text.front() != '/') return false;
    *value = std::move(text);
    return true;
}

// The user domain fails only when XDG_CONFIG_HOME is not absolute and no home folder is found. The
// machine domain always succeeds, ending at /etc/xdg.
bool domainFolder(OsPreferenceDomain domain, std::string* folder) {
    if (domain == OsPreferenceDomain::user) {
        if (absoluteVariable("XDG_CONFIG_HOME", folder)) return true;
        std::string home;
        if (!osHomeFolder(&home)) return false;
        *folder = home == "/" ? "/.config" : home + "/.config";
        return true;
    }
    std::string list;
    if (osEnvironment().variable("XDG_CONFIG_DIRS", &list)) {
        // Only the first colon-separated entry counts: "/opt/xdg:/etc/xdg" gives "/opt/xdg". With
        // no colon, find gives npos and substr takes the whole list. A relative or empty first
        // entry falls to the default instead of trying the next one.
        const std::string first = list.substr(0, list.find(':'));
        if (!first.empty() && first.front() == '/') {
            *folder = first;
            return true;
        }
    }
    *folder = "/etc/xdg";
    return true;
}

std::string applicationName(const std::string& application) {
    // program_invocation_short_name is the GNU C library's name of the running executable, without
    // its folder.
    return application.empty() ? std::string(program_invocation_short_name) : application;
}

// missing is kept apart from failed so that set can start a new file when none exists, yet refuse
// to overwrite one it could not read.
enum class ReadResult { read, missing, failed };

ReadResult readFile(const std::string& path, std::string* text) {
    // Only a regular file: a FIFO in its place would block the read, and a host's start, for ever.
    const int fd = osOpenRegularFile(path.c_str(), O_RDONLY);
    // Only ENOENT counts as missing. osOpenRegularFile reports a FIFO or device as EACCES, which
    // lands in failed.
    if (fd < 0) return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    // After fdopen succeeds, the FILE owns fd and fclose closes it; when fdopen fails, the
    // descriptor is closed here instead.
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return ReadResult::failed;
    }
    std::string bytes;
    char chunk[4096];
    std::size_t n;
    // The size is tested before each append, so at most one chunk beyond the bound is buffered. A
    // file of exactly kOsPreferencesMaxFileBytes reads whole, because the next fread returns 0.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= kOsPreferencesMaxFileBytes)
        bytes.append(chunk, n);
    // An oversized file fails rather than being cut short, so set never rewrites a truncated copy.
    const bool failed = std::ferror(file) || bytes.size() > kOsPreferencesMaxFileBytes;
    std::fclose(file);
    if (failed) return ReadResult::failed;
    *text = std::move(bytes);
    return ReadResult::read;
}

// '=' is escaped only in keys, because the parser ends a key at its first unescaped '=' and takes
// the rest of the line as the value.
void appendEscaped(std::string& out, const std::string& text, bool isKey) {
    for (const char ch : text) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '=':
            out += isKey ? "\\=" : "=";
            break;
        default:
            out += ch;
        }
    }
}

// Reads from pos up to the end of the line, or in a key up to its unescaped "=", which is passed.
// False when a key ends without one.
bool readField(std::string_view line, std::size_t& pos, bool isKey, std::string& out) {
    while (pos < line.size()) {
        const char ch = line[pos++];
        if (isKey && ch == '=') return true;
        // A backslash that is the last character of the line is kept as a literal.
        if (ch != '\\' || pos == line.size()) {
            out += ch;
            continue;
        }
        const char next = line[pos++];
        switch (next) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '=':
            out += '=';
            break;
        default: // not one of ours: kept as it stands
            out += '\\';
            out += next;
        }
    }
    // A value always ends properly at the line's end. A key that reaches the end without '=' gives
    // false, so its line is skipped.
    return !isKey;
}

// A linear search keeps the file order: an existing key is updated in place and a new one is
// appended.
void setEntry(OsPreferenceEntries& entries, std::string key, std::string value) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(std::move(key), std::move(value));
}

} // namespace

bool osPreferenceFile(OsPreferenceDomain domain, const std::string& application, std::string* path) {
    const std::string name = applicationName(application);
    // Rejects names that would leave the folder or name it: "a/b", ".", "..", and an empty name,
    // which arises when the executable name is empty.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
    std::string folder;
    if (!domainFolder(domain, &folder)) return false;
    // Trailing slashes are trimmed, but "/" itself stays: "/home/u/.config//" becomes
    // "/home/u/.config".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // For folder "/", the empty prefix gives "/app.prefs" instead of "//app.prefs". A null path
    // only tests whether a file can be named.
    if (path) *path = (folder == "/" ? "" : folder) + "/" + name + ".prefs";
    return true;
}

std::string osPreferencesFormat(const OsPreferenceEntries& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        appendEscaped(text, key, true);
        text += '=';
        appendEscaped(text, value, false);
        text += '\n';
    }
    return text;
}

OsPreferenceEntries osPreferencesParse(std::string_view text) {
    OsPreferenceEntries entries;
    // Each key's place in the entries: a file at the byte bound holds a few hundred thousand keys,
    // and a search through the entries for each of them would take minutes.
    std::unordered_map<std::string, std::size_t> places;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line feed is still read. A trailing line feed leaves an empty text
        // and ends the loop, so it makes no empty entry.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::size_t pos = 0;
        std::string key, value;
        // Lines without an unescaped '=' are dropped, empty lines included.
        if (!readField(line, pos, true, key)) continue;
        readField(line, pos, false, value);
        // try_emplace records an index only the first time a key appears. A repeated key
        // overwrites the value at that first place, so "a=1\nb=2\na=3" gives [(a,3),(b,2)].
        const auto [place, added] = places.try_emplace(key, entries.size());
        if (added)
            entries.emplace_back(std::move(key), std::move(value));
        else
            entries[place->second].second = std::move(value);
    }
    return entries;
}

OsPreferenceStore::OsPreferenceStore(OsPreferenceWriter fileWriter) : writer(std::move(fileWriter)) {}

bool OsPreferenceStore::get(OsPreferenceDomain domain, const std::string& application, const std::string& key,
                            std::string* value) {
    std::string path, text;
    // The path is built before the lock is taken; the mutex covers only the file access.
    if (!osPreferenceFile(domain, application, &path)) return false;
    std::lock_guard guard(lock);
    // A missing, unreadable or oversized file all read as no value.
    if (readFile(path, &text) != ReadResult::read) return false;
    // The parsed entries are a temporary, so the value can be moved out of them.
    for (auto& [name, stored] : osPreferencesParse(text)) {
        if (name != key) continue;
        if (value) *value = std::move(stored);
        return true;
    }
    return false;
}

bool OsPreferenceStore::set(OsPreferenceDomain domain, const std::string& application, const std::string& key,
                            const std::string& value) {
    std::string path, text;
    // Without a writer nothing can be stored, so set fails before reading anything.
    if (!writer || !osPreferenceFile(domain, application, &path)) return false;
    std::lock_guard guard(lock);
    // A missing file is accepted: text stays empty and the new file holds just this entry.
    if (readFile(path, &text) == ReadResult::failed) return false;
    OsPreferenceEntries entries = osPreferencesParse(text);
    setEntry(entries, key, value);

    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The error from create_directories is ignored; is_directory decides, so a folder that already
    // exists, or was made by another process meanwhile, passes.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return false;
    return writer(path, osPreferencesFormat(entries));
}
