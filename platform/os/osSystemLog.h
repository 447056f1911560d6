// The system log. Here it is the process's standard error, which hosts collect.
#pragma once

// Writes the UTF-8 text as one line; null writes nothing.
void osSystemLog(const char* text);
