/*
 * Runs a program with posix_spawn, with its standard input from /dev/null and its output and error
 * written to two files in the working folder. It waits for the program and reads those files back.
 * readWavFile reads a whole sound file with libsndfile into interleaved floats.
 */
#include "tests/support/processRun.h"

#include <sndfile.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string readText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

tProcessRun runProcess(const std::vector<std::string>& args, const std::string& folder) {
    // posix_spawn takes non-const char pointers, so the arguments are copied into strings the
    // array can point into; the null entry ends the array.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string outPath = folder + "/stdout.txt";
    const std::string errPath = folder + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so the two files are opened before the chdir and
    // resolve from the parent's directory even when folder is relative.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    tProcessRun result;
    // args[0] is used as a path and not searched on PATH; when spawning fails, status stays -1.
    if (!argv.empty() && argv[0] &&
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Worked: a program killed by SIGKILL (9) gives 137.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

std::vector<float> tWavFile::channel(int c) const {
    // Frame i of channel c lies at samples[i * channels + c].
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        out[static_cast<std::size_t>(i)] = at(i, c);
    return out;
}

tWavFile readWavFile(const std::string& path) {
    tWavFile wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return wav;
    wav.channels = info.channels;
    wav.rate = info.samplerate;
    wav.frames = info.frames;
    // Frames that sf_readf_float does not fill stay 0.
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}
