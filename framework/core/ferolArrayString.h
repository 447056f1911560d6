#pragma once

// A sortable array of strings: sorting and searching go by natural order, so "file2" comes
// before "file10". The result type of splitting a text and of folder listings.

#include "framework/core/ferolArray.h"
#include "framework/core/kavoStr.h"

class ferolArrayString : public ferolSortableArray<kavoStr> {};
