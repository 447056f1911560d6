#include "framework/files/kavoFileAtomic.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Attempts at a free temporary name before the save fails with "file exists".
constexpr int kNameAttempts = 4;
// Links followed from the target before the save fails with ELOOP, as the system's own bound.
constexpr int kMaxLinks = 40;
// A leftover younger than this may belong to a save of another process that is still running.
constexpr auto kLeftoverAge = std::chrono::minutes(2);

// The part of a temporary name that cannot repeat across launches: a host in its own process-id
// namespace gets the same id at every launch, so the id alone would meet the leftover of a crash.
// Each value comes from a per-process random start and a count of the process's names.
unsigned long long uniquePart() {
    static const unsigned long long start = [] {
        std::random_device device;
        const auto now =
            static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
        return (static_cast<unsigned long long>(device()) << 32 ^ device()) ^ now;
    }();
    static std::atomic<unsigned long long> count{0};
    // SplitMix64 spreads consecutive counts over the whole range.
    unsigned long long z = start + 0x9E3779B97F4A7C15ull * (count.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

kavoStr temporaryName(const kavoStr& target) {
    kavoStr name(target);
    kavoStr tail;
    tail.format(".%ld.%016llx.tmp", static_cast<long>(getpid()), uniquePart());
    name.cat(tail.c());
    return name;
}

bool allOf(std::string_view text, bool (*test)(unsigned char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [test](char c) { return test(static_cast<unsigned char>(c)); });
}

bool isDigit(unsigned char c) {
    return std::isdigit(c) != 0;
}

bool isHexDigit(unsigned char c) {
    return std::isxdigit(c) != 0;
}

// The target's name in "<target>.<decimal process id>.<hex or decimal part>.tmp", this writer's
// names (older ones that counted in decimal included); empty when the name is none of them.
std::string_view temporaryTarget(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (!name.ends_with(suffix)) return {};
    name.remove_suffix(suffix.size());
    const std::size_t partDot = name.rfind('.');
    if (partDot == std::string_view::npos || !allOf(name.substr(partDot + 1), isHexDigit)) return {};
    name = name.substr(0, partDot);
    const std::size_t pidDot = name.rfind('.');
    if (pidDot == std::string_view::npos || !allOf(name.substr(pidDot + 1), isDigit)) return {};
    return name.substr(0, pidDot);
}

// Removes the file when it is a leftover old enough to be no running save's: a regular file itself,
// never a link (nor what it points to) or a folder. True when it was removed.
bool removedWhenOld(const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
    struct stat entry {};
    if (lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return false;
    const auto written =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(entry.st_mtim.tv_sec) + std::chrono::nanoseconds(entry.st_mtim.tv_nsec)));
    if (now - written < kLeftoverAge) return false;
    std::error_code failure;
    return std::filesystem::remove(path, failure);
}

// Every old leftover in the folder (not below it) whose target name the filter accepts.
template <class tFilter> int removeLeftovers(const std::filesystem::path& folder, tFilter accepts) {
    namespace fs = std::filesystem;
    std::error_code failure;
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        const std::string name = it->path().filename().string();
        const std::string_view target = temporaryTarget(name);
        if (!target.empty() && accepts(target) && removedWhenOld(it->path(), now)) ++removed;
    }
    return removed;
}

// Why an entry that is no link cannot be replaced by a save: 0 for a regular file. A folder, a
// device, a FIFO or a socket stays what it is; renaming a file over it would put a plain file in
// the place of what the system (or the user) made there.
int refusal(const struct stat& entry) {
    if (S_ISREG(entry.st_mode)) return 0;
    return S_ISDIR(entry.st_mode) ? EISDIR : kavoFileBase::kErrNotRegularFile;
}

// The file a save of path ends in: a link is followed to the file it finally names, so the link
// stays and what it names changes. A link that names nothing yet (dangling) gives the file it names
// when that file's folder exists, as a text editor saves through it; no folders are made through a
// link, nor for a caller that makes none. 0, else the errno (or refusal) that stops the save;
// nothing is opened on the way, so a FIFO never blocks.
int resolveSaveTarget(const std::string& path, bool makeFolders, std::string& resolved) {
    namespace fs = std::filesystem;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat entry {};
        if (lstat(current.c_str(), &entry) != 0) {
            const int code = errno;
            if (code != ENOENT) return code;
            if (links > 0 || !makeFolders) {
                const fs::path folder = fs::path(current).parent_path();
                struct stat folderEntry {};
                if (!folder.empty() && stat(folder.c_str(), &folderEntry) != 0) return errno;
                if (!folder.empty() && !S_ISDIR(folderEntry.st_mode)) return ENOTDIR;
            }
            resolved = current;
            return 0;
        }
        if (!S_ISLNK(entry.st_mode)) {
            resolved = current;
            return refusal(entry);
        }
        if (links == kMaxLinks) return ELOOP;
        std::error_code failure;
        const fs::path named = fs::read_symlink(current, failure);
        if (failure) return failure.value();
        // A relative link names its file from the link's own folder.
        current = named.is_absolute() ? named.string() : (fs::path(current).parent_path() / named).string();
    }
}

} // namespace

kavoFileAtomic::kavoFileAtomic(const kavoStr& targetPath, unsigned mode, bool makeFolders)
    : kavoFile(static_cast<const kavoStr*>(nullptr), kWriteNew), target(targetPath) {
    std::string resolved;
    // A refusal counts as the first failure, so that commit reports it after any write.
    error = firstFailure = resolveSaveTarget(targetPath.c(), makeFolders, resolved);
    if (error) return;
    target = resolved.c_str();
    // A save killed on its way in a folder the user chose leaves its file where no start-up
    // clean-up looks; the next save of the same target clears it.
    const std::filesystem::path path(resolved);
    const std::string own = path.filename().string();
    if (!own.empty())
        removeLeftovers(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
                        [&own](std::string_view name) { return name == own; });
    // Created new: a name that is taken after all is never shared; another name is tried.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = temporaryName(target);
        error = kavoFile::open(temporary, kWriteNew | kExclusive | (mode & kText), true);
        if (error != EEXIST) break;
    }
    created = error == 0;
}

int kavoFileAtomicRemoveLeftovers(const kavoStr& folder) {
    return removeLeftovers(folder.c(), [](std::string_view) { return true; });
}

kavoFileAtomic::~kavoFileAtomic() {
    discard();
}

const kavoStr& kavoFileAtomic::getTarget() const {
    return target;
}

int kavoFileAtomic::commit() {
    if (!isOpened()) {
        discard();
        // A failed open, an earlier commit, or nothing opened at all.
        const int code = firstFailure ? firstFailure : error;
        return code ? code : fail(kErrNotOpen);
    }
    flush(true);
    errno = 0;
    if (fsync(fileno(stream)) != 0) failErrno();
    int result = close(false);
    // What took the target's place while the file was written is left as it is, as at the start.
    struct stat entry {};
    if (!result && lstat(target.c(), &entry) == 0 && !S_ISLNK(entry.st_mode) && refusal(entry))
        result = fail(refusal(entry));
    if (!result) {
        errno = 0;
        if (std::rename(temporary.c(), target.c()) == 0)
            created = false;
        else
            result = failErrno();
    }
    discard();
    return result;
}

void kavoFileAtomic::discard() {
    if (isOpened()) close(false);
    if (created) unlink(temporary.c());
    created = false;
}
