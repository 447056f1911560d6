#pragma once

// A line of the instrument's log with the product's prefix, "<maker>:<product>: " and then the
// formatted message, at the levels and to the places of __log (framework/core/kavoLog.h). The data
// files' readers report through it what they load and what they refuse.
void ondrixLog(int level, bool toFile, const char* format, ...) __attribute__((format(printf, 3, 4)));
