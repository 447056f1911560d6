// ondrix-manual: lays out the musician's manual (docs/manual) as a PDF, with pictures of the
// editor's six pages drawn by the editor itself, offscreen, over the build's factory data.
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFile.h"
#include "platform/gui/CFontDesc.h"
#include "tools/manual/manualPDF.h"
#include "tools/manual/manualSource.h"
#include "tools/manual/pagePictures.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kUsage =
    "usage: ondrix-manual --source FILE --data ROOT --out FILE.pdf [--scale PERCENT]\n"
    "Lays out the manual's source FILE (the markup of docs/manual) as a PDF. The pictures of the\n"
    "editor's pages come from the instrument's own editor, drawn offscreen at PERCENT (100 or 200,\n"
    "default 200) over the factory data under ROOT (the folder that holds Kestrova/Ondrix).\n"
    "FILE is a regular file of UTF-8 text, at most 4 MiB. On any error nothing is written and the\n"
    "status is 1.\n";

struct tArguments {
    std::string source, data, out;
    int percent = 200;
};

// -1 when the program goes on; otherwise the status to exit with.
int readArguments(int argc, char** argv, tArguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc && *argv[i + 1];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (flag == "--source" && hasValue) {
            args.source = argv[++i];
        } else if (flag == "--data" && hasValue) {
            args.data = argv[++i];
        } else if ((flag == "--out" || flag == "-o") && hasValue) {
            args.out = argv[++i];
        } else if (flag == "--scale" && hasValue &&
                   (!std::strcmp(argv[i + 1], "100") || !std::strcmp(argv[i + 1], "200"))) {
            args.percent = std::atoi(argv[++i]);
        } else {
            std::cerr << "ondrix-manual: unexpected argument \"" << flag << "\"\n" << kUsage;
            return 2;
        }
    }
    if (args.source.empty() || args.data.empty() || args.out.empty()) {
        std::cerr << "ondrix-manual: --source, --data and --out are needed\n" << kUsage;
        return 2;
    }
    return -1;
}

// The manual's source is some tens of KiB; a source far beyond that is a mistake (a device that
// never ends, a wrong file) and is refused before it fills the memory.
constexpr unsigned long long kSourceLimit = 4ull << 20;

// The source's text. A folder, a FIFO (whose open would wait for a writer for ever), a device and
// a file above kSourceLimit are refused from stat before anything is opened; the open itself takes
// only a regular file and the read stops past the limit, should the file change in between.
bool readSource(const std::string& path, std::string& text, std::string& problem) {
    struct stat entry {};
    if (stat(path.c_str(), &entry) != 0) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(entry.st_mode)) {
        problem = "cannot read " + path + ": not a regular file";
        return false;
    }
    const std::string tooLarge =
        "cannot read " + path + ": larger than " + std::to_string(kSourceLimit >> 20) + " MiB";
    if (static_cast<unsigned long long>(entry.st_size) > kSourceLimit) {
        problem = tooLarge;
        return false;
    }
    kavoFile file(kavoStr(path.c_str()), kavoFileBase::kRead);
    if (!file.getError() && !file.readAtMost(&text, kSourceLimit)) {
        problem = tooLarge;
        return false;
    }
    if (file.getError()) {
        problem = "cannot read " + path + ": " + std::strerror(file.getError());
        return false;
    }
    return true;
}

// A folder of this run's own for the instance's user files (configuration, user banks, log), so
// nothing of the user who builds is read or written; removed at the end.
class tScratchFolder {
public:
    tScratchFolder() {
        std::error_code ignored;
        std::string pattern =
            (std::filesystem::temp_directory_path(ignored) / "ondrix-manual-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~tScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    tScratchFolder(const tScratchFolder&) = delete;
    tScratchFolder& operator=(const tScratchFolder&) = delete;
    std::string path;
};

} // namespace

int main(int argc, char** argv) {
    tArguments args;
    if (const int status = readArguments(argc, argv, args); status >= 0) return status;

    std::string text;
    std::string problem;
    if (!readSource(args.source, text, problem)) {
        std::cerr << "ondrix-manual: " << problem << "\n";
        return 1;
    }
    std::vector<tManualBlock> blocks;
    if (!parseManual(text, args.source, pictureNames(), &blocks, &problem)) {
        std::cerr << "ondrix-manual: " << problem << "\n";
        return 1;
    }

    tScratchFolder scratch;
    if (scratch.path.empty()) {
        std::cerr << "ondrix-manual: cannot make a temporary folder\n";
        return 1;
    }
    // The instance reads the build's factory data and keeps its own files in the scratch folder.
    setenv("KAVO_APP_DATA_ROOT", args.data.c_str(), 1);
    setenv("KAVO_USER_DATA_ROOT", scratch.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (scratch.path + "/machine").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch.path + "/cache").c_str(), 1);
    // The instance's log lines are shown only when the pictures fail.
    auto log = std::make_shared<std::string>();
    _logSetSink([log](const char* line) {
        *log += line;
        *log += '\n';
    });

    int code = 0;
    {
        std::unique_ptr<tPagePictures> pictures;
        const auto picture = [&](const std::string& page) -> cairo_surface_t* {
            if (!pictures) pictures = std::make_unique<tPagePictures>(args.percent);
            if (!pictures->ready()) return nullptr;
            return pictures->take(page);
        };
        code = writeManualPDF(blocks, picture, args.out, &problem);
        if (code && pictures && !pictures->ready()) problem += " (" + pictures->error() + ")";
    }
    _logSetSink(nullptr);
    VSTGUI::releaseDrawingCaches();
    if (code) {
        std::cerr << *log << "ondrix-manual: cannot write " << args.out << ": " << problem << "\n";
        return 1;
    }
    return 0;
}
