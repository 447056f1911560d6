#include "platform/gui/childRunner.h"

#include "platform/gui/kitFileChooser.h"
#include "platform/gui/kitMessageBox.h"
#include "platform/gui/x11Internal.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osEnvironment.h"
#include "platform/vst24/vstAudioCall.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>

extern char** environ;

namespace VSTGUI {
namespace {

// What a dialog may print: a path, or a button's label. More is read and dropped.
constexpr std::size_t kOutputLimit = 64 * 1024;
// How often a waiting dialog lets the editor windows redraw.
constexpr int kPollMs = 30;
// Where programs are looked for when PATH is unset (as the C library's own lookup does).
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

bool displaySet() {
    std::string display;
    return osEnvironment().variable("DISPLAY", &display) && !display.empty();
}

// A text that stands alone in an argument vector: a relative name that would begin with "-"
// starts with "./" instead.
std::string notAnOption(const std::string& text) {
    return !text.empty() && text.front() == '-' ? "./" + text : text;
}

std::string withSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// Where a dialog starts: the folder, or for a save dialog the proposed name in it (a name with a
// folder of its own as it is).
std::string startPath(const OsFileDialogRequest& request) {
    const std::string& name = request.defaultName;
    if (request.kind == OsFileDialogRequest::Kind::open || name.empty())
        return withSlash(request.initialFolder);
    if (name.front() == '/') return name;
    return withSlash(request.initialFolder) + name;
}

std::string patternOf(const OsFileType& type) {
    return type.extension.empty() ? "*" : "*." + type.extension;
}

// zenity reads backslash escapes in a message's text; doubled, they show as written.
std::string zenityText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '\\') out += ch;
    }
    return out;
}

// The message's text below its title; the title alone when nothing is below it.
const std::string& bodyOf(const OsAlertRequest& request) {
    return request.informative.empty() ? request.message : request.informative;
}

struct ProgramRun {
    bool started = false;
    int status = -1; // the exit status; -1 when it did not end normally or was not seen
    std::string output;
};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0) variables.emplace_back(*entry);
    // The display the runner checked, which a test's environment may name.
    std::string display;
    if (osEnvironment().variable("DISPLAY", &display)) variables.push_back("DISPLAY=" + display);
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program with the arguments, standard input and error on /dev/null and standard
// output into *output (a pipe's read end, non-blocking) or /dev/null when output is null. No
// descriptor of the host's reaches the program, and its signals start at their defaults.
bool spawn(const std::string& path, std::vector<std::string> args, pid_t* pid, int* output) {
    int pipe[2] = {-1, -1};
    if (output && pipe2(pipe, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = pointersTo(args);
    std::vector<std::string> variables = childEnvironment();
    std::vector<char*> envp = pointersTo(variables);
    const int failed = posix_spawn(pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipe[1]);
        if (failed) {
            close(pipe[0]);
            return false;
        }
        fcntl(pipe[0], F_SETFL, fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
        *output = pipe[0];
    }
    return failed == 0;
}

// Reads what is there; false at the end of the output (or an error).
bool readSome(int from, std::string& output) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof(buffer));
        if (got > 0) {
            output.append(buffer,
                          std::min(std::size_t(got), kOutputLimit - std::min(kOutputLimit, output.size())));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

// Runs the program to its end, keeping the editor windows drawn meanwhile.
ProgramRun runAndWait(const std::string& path, const std::vector<std::string>& args) {
    ProgramRun run;
    pid_t pid = 0;
    int output = -1;
    if (!spawn(path, args, &pid, &output)) return run;
    run.started = true;
    bool reading = true;
    for (;;) {
        pollfd wait{output, POLLIN, 0};
        poll(&wait, reading ? 1 : 0, kPollMs);
        if (reading) reading = readSome(output, run.output);
        x11::keepFramesDrawn(nullptr);
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (reading) readSome(output, run.output);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // A host that ignores SIGCHLD has the program reaped for it: its status is lost.
        if (ended < 0 && errno != EINTR) break;
    }
    close(output);
    return run;
}

std::mutex& launchedLock() {
    static std::mutex lock;
    return lock;
}

// A program the launcher started, with what it was asked to open.
struct Launched {
    pid_t pid;
    OsLaunchRequest request;
};

std::vector<Launched>& launched() {
    static std::vector<Launched> programs;
    return programs;
}

bool mayStart() {
    return !vstInAudioCall() && displaySet();
}

} // namespace

DialogRunner dialogRunner(std::string* program) {
    if (!mayStart()) return DialogRunner::none;
    std::string path;
    const DialogRunner runner = findProgram("zenity", &path)    ? DialogRunner::zenity
                                : findProgram("kdialog", &path) ? DialogRunner::kdialog
                                                                : DialogRunner::kit;
    if (program) *program = path;
    return runner;
}

bool findProgram(const std::string& name, std::string* path) {
    std::string folders;
    if (!osEnvironment().variable("PATH", &folders)) folders = kDefaultPath;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty or relative entry would depend on the host's current folder: skipped.
        if (folder.empty() || folder.front() != '/') continue;
        const std::string candidate = withSlash(folder) + name;
        struct stat status;
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

std::vector<std::string> zenityFileDialogArgs(const OsFileDialogRequest& request) {
    std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + request.title};
    if (request.kind == OsFileDialogRequest::Kind::save) {
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
    }
    const std::string start = startPath(request);
    if (!start.empty()) args.push_back("--filename=" + start);
    for (const OsFileType& type : request.types)
        args.push_back("--file-filter=" + type.description + " | " + patternOf(type));
    if (request.allFilesType) args.emplace_back("--file-filter=All files | *");
    return args;
}

std::vector<std::string> kdialogFileDialogArgs(const OsFileDialogRequest& request) {
    const bool save = request.kind == OsFileDialogRequest::Kind::save;
    std::vector<std::string> args = {"kdialog", "--title=" + request.title,
                                     save ? "--getsavefilename" : "--getopenfilename"};
    const std::string start = startPath(request);
    args.push_back(start.empty() ? "." : notAnOption(start));
    // One filter a line: the patterns, "|", the description.
    std::string filter;
    for (const OsFileType& type : request.types) {
        if (!filter.empty()) filter += '\n';
        filter += patternOf(type);
        filter += '|';
        filter += type.description;
    }
    if (request.allFilesType) {
        if (!filter.empty()) filter += '\n';
        filter += "*|All files";
    }
    if (!filter.empty()) args.push_back(std::move(filter));
    return args;
}

std::vector<std::string> zenityAlertArgs(const OsAlertRequest& request) {
    const std::vector<std::string>& buttons = request.buttons;
    if (buttons.size() > 3) return {};
    std::vector<std::string> args = {"zenity"};
    if (buttons.size() <= 1) {
        switch (request.style) {
        case OsAlertStyle::critical:
            args.emplace_back("--error");
            break;
        case OsAlertStyle::warning:
            args.emplace_back("--warning");
            break;
        case OsAlertStyle::informational:
            args.emplace_back("--info");
            break;
        }
    } else {
        // The question form shows no style: the option that would set its icon is named
        // differently in different versions of zenity.
        args.emplace_back("--question");
    }
    if (!request.message.empty()) args.push_back("--title=" + request.message);
    args.push_back("--text=" + zenityText(bodyOf(request)));
    args.emplace_back("--no-markup");
    if (!buttons.empty()) args.push_back("--ok-label=" + buttons.front());
    // The last button is the cancel button, which Escape and closing the window answer; a middle
    // one is the extra button.
    if (buttons.size() >= 2) args.push_back("--cancel-label=" + buttons.back());
    if (buttons.size() == 3) args.push_back("--extra-button=" + buttons[1]);
    // zenity can only make its cancel button the default one; a middle default stays on the first.
    if (buttons.size() >= 2 && request.defaultButton == buttons.size() - 1)
        args.emplace_back("--default-cancel");
    return args;
}

std::vector<std::string> kdialogAlertArgs(const OsAlertRequest& request) {
    const std::vector<std::string>& buttons = request.buttons;
    if (buttons.size() > 3) return {};
    const bool warn = request.style != OsAlertStyle::informational;
    std::string form;
    if (buttons.size() <= 1)
        form = request.style == OsAlertStyle::critical  ? "--error="
               : request.style == OsAlertStyle::warning ? "--sorry="
                                                        : "--msgbox=";
    else if (buttons.size() == 2)
        form = warn ? "--warningyesno=" : "--yesno=";
    else
        form = warn ? "--warningyesnocancel=" : "--yesnocancel=";
    std::vector<std::string> args = {"kdialog"};
    if (!request.message.empty()) args.push_back("--title=" + request.message);
    args.push_back(form + bodyOf(request));
    if (buttons.size() == 1) args.push_back("--ok-label=" + buttons[0]);
    if (buttons.size() >= 2) {
        args.push_back("--yes-label=" + buttons[0]);
        args.push_back("--no-label=" + buttons[1]);
    }
    if (buttons.size() == 3) args.push_back("--cancel-label=" + buttons[2]);
    return args;
}

std::vector<std::string> launcherArgs(const OsLaunchRequest& request) {
    return {"xdg-open", notAnOption(request.target)};
}

int zenityAlertAnswer(const OsAlertRequest& request, int status, const std::string& output) {
    const std::size_t count = std::max<std::size_t>(1, request.buttons.size());
    if (status == 0) return kOsAlertFirstButton;
    if (status != 1 || count < 2) return kOsAlertNoAnswer;
    // The extra button prints its label; the cancel button prints nothing.
    std::string printed = output;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    if (count == 3 && printed == request.buttons[1]) return kOsAlertFirstButton + 1;
    if (printed.empty()) return kOsAlertFirstButton + int(count) - 1;
    return kOsAlertNoAnswer;
}

int kdialogAlertAnswer(const OsAlertRequest& request, int status) {
    const int count = int(std::max<std::size_t>(1, request.buttons.size()));
    return status >= 0 && status < count ? kOsAlertFirstButton + status : kOsAlertNoAnswer;
}

bool runFileDialogProgram(const OsFileDialogRequest& request, std::vector<std::string>* chosen) {
    std::string program;
    const DialogRunner runner = dialogRunner(&program);
    if (runner == DialogRunner::none) return false;
    if (runner == DialogRunner::kit) return runKitFileDialog(request, chosen);
    const bool zenity = runner == DialogRunner::zenity;
    const ProgramRun run =
        runAndWait(program, zenity ? zenityFileDialogArgs(request) : kdialogFileDialogArgs(request));
    // A program that could not be started: the kit's own chooser asks instead.
    if (!run.started) return runKitFileDialog(request, chosen);
    if (run.status != 0) return false;
    std::string path = run.output;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty()) return false;
    if (chosen) *chosen = {path};
    return true;
}

int runAlertProgram(const OsAlertRequest& request) {
    std::string program;
    const DialogRunner runner = dialogRunner(&program);
    if (runner == DialogRunner::none) return kOsAlertNoAnswer;
    if (runner == DialogRunner::kit) return runKitAlert(request);
    const bool zenity = runner == DialogRunner::zenity;
    const std::vector<std::string> args = zenity ? zenityAlertArgs(request) : kdialogAlertArgs(request);
    if (args.empty()) return kOsAlertNoAnswer;
    const ProgramRun run = runAndWait(program, args);
    // A program that could not be started: the kit's own box asks instead.
    if (!run.started) return runKitAlert(request);
    return zenity ? zenityAlertAnswer(request, run.status, run.output)
                  : kdialogAlertAnswer(request, run.status);
}

namespace {

// The box that says a target could not be opened: its name in the title, the full path or address
// in the text, and a first button that copies it.
OsAlertRequest notOpenedAlert(const OsLaunchRequest& request) {
    const bool web = request.kind == OsLaunchRequest::Kind::url;
    const std::string& target = request.target;
    OsAlertRequest alert;
    alert.style = OsAlertStyle::warning;
    // A file by its name, a folder's path (which ends with "/") by its last folder's.
    std::string name = target;
    while (!web && name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (!web && name.size() > 1) name = name.substr(name.find_last_of('/') + 1);
    alert.message = "Could not open " + name;
    alert.informative = request.noProgram
                            ? "No program to open it with was found (xdg-open is not installed)."
                            : "The desktop has no program that shows it (xdg-open failed).";
    alert.informative += web ? "\n\nThe address:\n" : "\n\nThe full path:\n";
    alert.informative += target;
    alert.buttons = {web ? "Copy address" : "Copy path", "OK"};
    return alert;
}

void tellNotOpened(const OsLaunchRequest& request) {
    if (osRunAlert(notOpenedAlert(request)) != kOsAlertFirstButton) return;
    osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, request.target}}}});
}

} // namespace

bool runLauncherProgram(const OsLaunchRequest& request) {
    reapLaunchedPrograms();
    if (!mayStart() || request.target.empty()) return false;
    std::string program;
    pid_t pid = 0;
    if (!findProgram("xdg-open", &program) || !spawn(program, launcherArgs(request), &pid, nullptr)) {
        request.noProgram = true;
        tellNotOpened(request);
        return false;
    }
    std::lock_guard guard(launchedLock());
    launched().push_back({pid, request});
    return true;
}

void reapLaunchedPrograms() {
    std::vector<OsLaunchRequest> failed;
    {
        std::lock_guard guard(launchedLock());
        std::erase_if(launched(), [&failed](const Launched& program) {
            int status = 0;
            const pid_t ended = waitpid(program.pid, &status, WNOHANG);
            // xdg-open ends with a status other than 0 when nothing could show the target.
            if (ended == program.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                failed.push_back(program.request);
            // Ended, or reaped by someone else (a host that ignores SIGCHLD): its status is lost.
            return ended == program.pid || (ended < 0 && errno == ECHILD);
        });
    }
    // Outside the lock: the box waits for the user, and the launcher may be called meanwhile.
    for (const OsLaunchRequest& request : failed)
        tellNotOpened(request);
}

void installChildRunner() {
    if (!osHasFileDialog()) osSetFileDialog(runFileDialogProgram);
    if (!osHasAlertHandler()) osSetAlertHandler(runAlertProgram);
    if (!osHasLauncher()) osSetLauncher(runLauncherProgram);
}

} // namespace VSTGUI
