#include "framework/files/kavoFileUtil.h"

#include "framework/core/kavoLog.h"
#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileAtomic.h"
#include "framework/files/kavoFileWalk.h"
#include "platform/os/osFileDialog.h"
#include "platform/os/osLauncher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool isSeparator(char ch) {
    return ch == '/' || ch == ':';
}

bool makeOne(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

// The folder part of a path without its trailing separator.
kavoStr folderOf(const kavoStr& path) {
    kavoStr drive, folder;
    path.splitPath(&drive, &folder, nullptr, nullptr);
    return (drive + folder).detachSlash();
}

// Copies in blocks this large, so a big file never needs a buffer of its own size.
constexpr unsigned long long kCopyBlock = 524288;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool kavoDirectoryMake(const kavoStr& path, bool recursive) {
    const std::string text(path.c(), static_cast<std::size_t>(path.clen()));
    if (text.empty()) return false;
    if (recursive) {
        // Every separator that follows a name ends one parent; they are made from the top down,
        // each whatever became of the one above it. The whole path is used, however long.
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (isSeparator(text[i]) && !isSeparator(text[i - 1])) makeOne(text.substr(0, i));
        }
    }
    return makeOne(text);
}

bool kavoFileExist(const kavoStr& path) {
    struct stat status;
    return stat(path.c(), &status) == 0;
}

unsigned long long kavoFileGetSize(const kavoStr& path) {
    kavoFile file(path, kavoFile::kRead);
    if (file.getError()) return ~0ull;
    return file.size();
}

bool kavoFileCopy(const kavoStr& source, const kavoStr& destination, bool makeFolder) {
    if (makeFolder) kavoDirectoryMake(folderOf(destination), true);
    // The source is opened before the destination is touched: a source that cannot be read must
    // not cost the user the file it was meant to replace.
    kavoFile in(source, kavoFile::kRead);
    if (in.getError()) {
        __log(4, true, "kavoFileCopy: source file open error : %s", source.c());
        return false;
    }
    // Copying a file onto itself would empty it; the name alone cannot tell (links, "a/../a").
    struct stat from {
    }, to{};
    if (fstat(fileno(in.getHandle()), &from) == 0 && stat(destination.c(), &to) == 0 && sameFile(from, to))
        return false;
    kavoFileAtomic out(destination);
    if (out.getError()) {
        __log(4, true, "kavoFileCopy: destination file open error : %s", destination.c());
        return false;
    }
    const unsigned long long total = in.size();
    if (in.getError()) return false;
    std::vector<unsigned char> block(std::size_t(std::min(total, kCopyBlock)));
    for (unsigned long long done = 0; done < total;) {
        const unsigned long long bytes = std::min(total - done, kCopyBlock);
        if (in.read(block.data(), 1, bytes) != bytes || out.write(block.data(), 1, bytes) != bytes)
            return false;
        done += bytes;
    }
    return out.commit() == 0;
}

bool kavoFileMove(const kavoStr& source, const kavoStr& destination, bool makeFolder) {
    if (std::strcmp(source.c(), destination.c()) == 0) return true;
    if (makeFolder) kavoDirectoryMake(folderOf(destination), true);
    // rename replaces an existing destination in one step: deleting it first would lose it when
    // the rename then fails (another file system, no permission).
    return std::rename(source.c(), destination.c()) == 0;
}

bool kavoFileDelete(const kavoStr& path, bool removeFolder) {
    const bool deleted = unlink(path.c()) == 0;
    if (!removeFolder) return deleted;
    return deleted && rmdir(folderOf(path).c()) == 0;
}

bool kavoFileExecute(const kavoStr& path, const kavoStr*, const kavoStr*, bool, bool, bool, bool,
                     unsigned int*) {
    OsLaunchRequest request;
    const bool web = path.icmp("http://", 7) == 0 || path.icmp("https://", 8) == 0;
    request.kind = web ? OsLaunchRequest::Kind::url : OsLaunchRequest::Kind::file;
    request.target = path.c();
    const bool accepted = osLaunch(request);
    if (request.noProgram) __log(3, true, "kavoFileExecute: no program to open %s (xdg-open)", path.c());
    return accepted;
}

bool kavoFileSelect(bool save, kavoStr* result, const kavoStr& initialFolder, const kavoStr& ext,
                    const kavoStr& description, const kavoStr& subject, const kavoWnd*, int, int) {
    const char* const verb = save ? "Export" : "Import";
    kavoStr title;
    if (subject.isEmpty())
        title.format("%s %s", verb, description.c());
    else
        title.format("%s %s %s", verb, subject.c(), description.c());

    OsFileDialogRequest request;
    request.kind = save ? OsFileDialogRequest::Kind::save : OsFileDialogRequest::Kind::open;
    request.title = title.c();
    request.initialFolder = initialFolder.c();
    if (result) request.defaultName = result->c();
    // The extension comes with its dot (".ptn"); the dialog wants the bare one.
    const std::string extension = ext.c();
    request.types.push_back({description.c(), extension.empty() ? extension : extension.substr(1)});
    request.allFilesType = !save;

    std::vector<std::string> chosen;
    const bool confirmed = osRunFileDialog(request, &chosen);
    if (!confirmed || chosen.empty()) return false;
    if (result) {
        result->c(chosen.front().c_str());
        if (save) result->attachExt(ext);
    }
    return true;
}

bool kavoDirectoryExist(const kavoStr&) {
    return false;
}

bool kavoDirectoryWritable(const kavoStr& path) {
    const kavoStr probe = path + "/" + "kavo-temp-file-writable.tmp";
    kavoFile file(probe, kavoFile::kWriteNew);
    if (file.getError()) return false;
    file.close();
    unlink(probe.c());
    return true;
}

bool kavoDirectoryCopy(const kavoStr& source, const kavoStr& destination, bool recursive, bool copyFiles) {
    kavoDirectoryMake(destination, true);
    kavoStr from(source), to(destination);
    from.attachSlash();
    to.attachSlash();
    for (const kavoFileWalkEntry& entry : kavoFileWalkList(from)) {
        bool copied = true;
        if (entry.isFolder) {
            if (recursive)
                copied = kavoDirectoryCopy(from + entry.name, to + entry.name, recursive, copyFiles);
        } else if (copyFiles) {
            copied = kavoFileCopy(from + entry.name, to + entry.name, false);
        }
        if (!copied) return false;
    }
    return true;
}

bool kavoDirectoryEmpty(const kavoStr& path, bool recursive) {
    kavoStr folder(path);
    folder.attachSlash();
    bool succeeded = true;
    for (const kavoFileWalkEntry& entry : kavoFileWalkList(folder)) {
        const kavoStr item = folder + entry.name;
        if (entry.isFolder) {
            if (!recursive) continue;
            succeeded = kavoDirectoryEmpty(item, true) && rmdir(item.c()) == 0;
        } else {
            // A link goes as the link: what it leads to lies outside this folder.
            succeeded = unlink(item.c()) == 0;
        }
        if (!succeeded) break;
    }
    return succeeded;
}

bool kavoDirectoryDelete(const kavoStr& path, bool, bool recursive, bool emptyFirst) {
    if (emptyFirst) kavoDirectoryEmpty(path, recursive);
    return rmdir(path.c()) == 0;
}

bool kavoDirectoryGetCurrent(kavoStr* out) {
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() >= (1u << 24)) return false;
        buffer.resize(buffer.size() * 2);
    }
    if (out) out->c(buffer.data());
    return true;
}

bool kavoDirectorySetCurrent(const kavoStr& path) {
    return chdir(path.c()) == 0;
}
