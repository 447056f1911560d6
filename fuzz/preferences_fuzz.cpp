// One input is a preferences file, read by the preference store (platform/os) from the user's
// domain, as it is and padded with blank lines past the store's byte bound or up to it
// (fuzz::paddedToBound). Its entries name each key once and come back the same through the
// store's own format; a key is read with its value; a change writes the entries with the key set
// and nothing else changed. A file past the bound is neither read nor written.
#include "fuzz/support/fuzzProcess.h"
#include "platform/os/osPreferences.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

const std::string application = "fuzz";
const std::string newKey = "fuzz-new-key";

// The text the store would write, caught instead of written: the file stays the input.
std::optional<std::string> written;
OsPreferenceStore store([](const std::string&, const std::string& text) {
    written = text;
    return false;
});

// Reads the text as the user's file; its entries, empty when it is refused.
OsPreferenceEntries readChecked(const std::string& text) {
    std::string path;
    fuzz::check(osPreferenceFile(OsPreferenceDomain::user, application, &path), "the user domain has a file");
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool refuse = text.size() > kOsPreferencesMaxFileBytes;

    const OsPreferenceEntries entries = osPreferencesParse(text);
    std::set<std::string> keys;
    for (const auto& entry : entries)
        fuzz::check(keys.insert(entry.first).second, "each key once");
    fuzz::check(osPreferencesParse(osPreferencesFormat(entries)) == entries,
                "the entries come back the same through the store's format");

    // The first and the last entry, read through the store.
    for (const auto* entry :
         {entries.empty() ? nullptr : &entries.front(), entries.empty() ? nullptr : &entries.back()}) {
        if (!entry) continue;
        std::string value = "untouched";
        const bool found = store.get(OsPreferenceDomain::user, application, entry->first, &value);
        fuzz::check(found == !refuse, "a key is read exactly from a file within the bound");
        fuzz::check(refuse ? value == "untouched" : value == entry->second, "a key is read with its value");
    }

    written.reset();
    store.set(OsPreferenceDomain::user, application, newKey, "value");
    fuzz::check(written.has_value() == !refuse, "a file past the bound is never written");
    if (written) {
        OsPreferenceEntries expected = entries;
        bool replaced = false;
        for (auto& entry : expected)
            if (entry.first == newKey) {
                entry.second = "value";
                replaced = true;
            }
        if (!replaced) expected.emplace_back(newKey, "value");
        fuzz::check(osPreferencesParse(*written) == expected, "a change sets the key and keeps the rest");
    }
    return refuse ? OsPreferenceEntries{} : entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    std::string path;
    if (osPreferenceFile(OsPreferenceDomain::user, application, &path))
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OsPreferenceEntries entries = readChecked(text);
    fuzz::noteVerdict(text.size() <= kOsPreferencesMaxFileBytes);

    // Blank lines past the byte bound refuse the file; up to it they change nothing.
    if (const std::optional<std::string> padded = fuzz::paddedToBound(text, kOsPreferencesMaxFileBytes)) {
        const OsPreferenceEntries more = readChecked(*padded);
        if (padded->size() == kOsPreferencesMaxFileBytes)
            fuzz::check(more == entries, "blank lines change nothing");
    }
    return 0;
}
