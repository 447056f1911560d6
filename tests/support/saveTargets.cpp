/*
 * Builds a fixed table of places a save can be pointed at, and the helpers that lay them out and
 * photograph them. Each table entry pairs a maker, which puts "target" and whatever it names into
 * an empty folder, with the file a save should write there or the code it should be refused with.
 * forEachSaveTarget walks the table in order, makes a subfolder named after each entry, runs its
 * maker and hands the test a snapshot of that folder before the save. folderSnapshot records every
 * entry without following links, so the same call after the save shows exactly what changed.
 */
#include "tests/support/saveTargets.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "framework/files/kavoFileBase.h"

namespace {

namespace fs = std::filesystem;

// Writes the bytes "old" so that a snapshot shows whether a save replaced the content. The
// temporary stream is closed at the end of the statement, so the bytes are on disk before the next
// step.
void spillOld(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "old";
}

// forEachSaveTarget visits these entries in this order. Each name becomes a folder name under the
// root, so names must be distinct and usable as a path component.
const tSaveTarget targets[] = {
    {"regular file", [](const std::string& f) { spillOld(f + "/target"); }, "target", 0, false},
    {"link to a file",
     [](const std::string& f) {
         fs::create_directory(f + "/songs");
         spillOld(f + "/songs/file");
         // The link text is relative, so it resolves against the link's own folder, and the
         // written path equals the text.
         fs::create_symlink("songs/file", f + "/target");
     },
     "songs/file", 0, false},
    // The second link is absolute and in another folder: the file's own folder takes the save.
    {"link to a link",
     [](const std::string& f) {
         fs::create_directories(f + "/a");
         fs::create_directories(f + "/b");
         spillOld(f + "/b/file");
         fs::create_symlink(f + "/b/file", f + "/a/link");
         // The relative "a/link" leads to a second link whose absolute text points into "b". That
         // is why the save lands in "b/file".
         fs::create_symlink("a/link", f + "/target");
     },
     "b/file", 0, false},
    {"dangling link",
     [](const std::string& f) {
         fs::create_directory(f + "/songs");
         // The link names a file not yet there, in a folder that exists, so the save creates
         // "songs/new".
         fs::create_symlink("songs/new", f + "/target");
     },
     "songs/new", 0, false},
    {"dangling link into a missing folder",
     [](const std::string& f) { fs::create_symlink("gone/new", f + "/target"); }, nullptr, ENOENT, false},
    {"link to itself", [](const std::string& f) { fs::create_symlink("target", f + "/target"); }, nullptr,
     ELOOP, false},
    {"FIFO", [](const std::string& f) { mkfifo((f + "/target").c_str(), 0600); }, nullptr,
     kavoFileBase::kErrNotRegularFile, false},
    {"link to a FIFO",
     [](const std::string& f) {
         mkfifo((f + "/pipe").c_str(), 0600);
         fs::create_symlink("pipe", f + "/target");
     },
     nullptr, kavoFileBase::kErrNotRegularFile, false},
    {"folder", [](const std::string& f) { fs::create_directory(f + "/target"); }, nullptr, EISDIR, false},
    // The numbers of the null device, so that even a write through it would harm nothing.
    {"device node",
     [](const std::string& f) { mknod((f + "/target").c_str(), S_IFCHR | 0600, makedev(1, 3)); }, nullptr,
     kavoFileBase::kErrNotRegularFile, true},
};

} // namespace

std::span<const tSaveTarget> saveTargets() {
    return targets;
}

void forEachSaveTarget(
    const std::string& root,
    const std::function<void(const tSaveTarget&, const std::string& folder, tSnapshot before)>& save) {
    for (const tSaveTarget& target : targets) {
        // Root-only entries are skipped without notice, so a run without root visits nine of the
        // ten targets.
        if (target.rootOnly && geteuid() != 0) continue;
        const std::string folder = root + "/" + target.name;
        fs::create_directories(folder);
        target.make(folder);
        // The snapshot is taken after the maker and before the save. The callback can therefore
        // compare it with a snapshot taken after the save.
        save(target, folder, folderSnapshot(folder));
    }
}

tSnapshot folderSnapshot(const std::string& folder) {
    tSnapshot entries;
    // The recursive iterator does not descend into linked folders by default. symlink_status
    // reports each link itself, not what it names.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        const fs::file_status status = entry.symlink_status();
        // The map is keyed by relative path, so two snapshots compare equal regardless of the
        // order of iteration.
        std::string& what = entries[name];
        switch (status.type()) {
        case fs::file_type::regular: {
            std::ifstream in(entry.path(), std::ios::binary);
            what =
                "file " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
        case fs::file_type::symlink:
            // The link text is kept as written, not resolved, so retargeting a link changes the
            // snapshot.
            what = "link " + fs::read_symlink(entry.path()).string();
            break;
        case fs::file_type::directory:
            what = "folder";
            break;
        case fs::file_type::fifo:
            what = "FIFO";
            break;
        case fs::file_type::character:
            what = "character device";
            break;
        // Block devices, sockets and any other kinds share one label.
        default:
            what = "other";
            break;
        }
    }
    return entries;
}
