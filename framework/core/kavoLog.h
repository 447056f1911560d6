#pragma once

#include "framework/core/kavoStr.h"
#include "framework/core/kavoSyncCritical.h"

#include <functional>

// The system's one diagnostic channel. A line goes to standard error (through the sink below)
// and, when the caller asks for it and a log file is set, is appended to the log file.
//
// Levels: 0 "? ", 1 "- " (progress, never to the file), 2 "" (traces), 3 "(warning) ",
// 4 "[ERROR] ", 5 "[!!!FATAL!!!] "; levels above 5 write nothing.

// Prefix of each level; level 6 has one but is never written.
extern const char* const _logPrefix[7];

// The log state is built on first use and never destroyed, so that a line logged from another
// unit's static constructor or destructor still finds it.

// Guards the line buffer, its size and the log file name. It is the innermost lock: no other
// lock is taken while it is held.
kavoSyncCritical& syncLOG();
// Path of the log file; empty means no log file.
kavoStr logFname();
// The line buffer: null until the first line and after __logEnd.
const char* logString();
// Size of the line buffer in bytes: 1,024 at first, doubled for longer lines, never reduced.
unsigned long long logStringLen();

// Writes one line: a time stamp when it goes to the file, the level's prefix, the formatted
// message and a line feed. A message that does not fit in 1 MiB reads "LOG: too long data".
void __log(int level, bool toFile, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Appends a finished line to the log file (with toFile, while one is set) and hands it to the
// sink. A log file that cannot be opened, or that is no regular file, is skipped silently. The last argument
// is not used.
void _logPutString(const char* line, bool toFile, int level);

// Sets the log file path; a null path keeps the current one. Returns true.
bool __logBegin(const kavoStr* path);
// Stops file output and frees the line buffer.
void __logEnd();

// Receives every finished line (with its line feed); the default writes to standard error, since
// standard output belongs to the host.
using kavoLogSink = std::function<void(const char* line)>;
// Replaces the sink (an empty one restores standard error) and returns the previous one.
kavoLogSink _logSetSink(kavoLogSink sink);

// Scope tracer: logs "name(values) {" when built and "} name" when destroyed, both at level 8,
// which writes nothing.
class kavoTraceFunc {
public:
    kavoTraceFunc(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual ~kavoTraceFunc();

    kavoTraceFunc(const kavoTraceFunc&) = delete;
    kavoTraceFunc& operator=(const kavoTraceFunc&) = delete;

private:
    char text[8192];
};
