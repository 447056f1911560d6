#pragma once

// Runs body in a forked child whose files may not grow beyond maxBytes, with SIGXFSZ ignored, so
// that a write crossing the limit fails with EFBIG the way a full disk makes it fail (which works
// also where tests run as root and permission bits stop nothing). Returns the child's exit code,
// or -1 when it did not exit normally. Only the body's file effects reach the caller.

#include <functional>

int runWithFileSizeLimit(unsigned long long maxBytes, const std::function<int()>& body);
