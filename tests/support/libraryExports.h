#pragma once

#include <set>
#include <string>

// The names of the symbols a shared library exports (nm -D --defined-only); empty when nm
// cannot read it.
std::set<std::string> exportedSymbols(const std::string& library);
