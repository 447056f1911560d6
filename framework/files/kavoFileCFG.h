#pragma once

// kavoFileCFG: a key-value text file, one "key = value" pair per line, with comment lines and
// inline comments. The pairs keep the order of their first appearance; a later line with the same
// key replaces the value in place. Keys are exact: letter case counts.

#include "framework/core/ferolList.h"
#include "framework/core/ferolPair.h"
#include "framework/files/kavoFile.h"

class kavoFileCFG : public kavoFile {
public:
    // An empty list, the comment character ';' with inline comments stripped, then the open.
    kavoFileCFG(const kavoStr& path, unsigned mode, bool stream = true);
    // The same; a null path opens nothing.
    kavoFileCFG(const kavoStr* path, unsigned mode, bool stream = true);

    virtual void comment(char character, bool strip);
    // Each operation works on the given list, or on the object's own entries when it is null.
    // Reads every line to the end of the file; false, reading nothing, when the file is not open
    // for reading. Existing pairs of the list stay; read keys replace their values.
    virtual bool load(ferolList<ferolPairString>* list = nullptr);
    // Writes every pair in list order: "key = value", or "; value" for a pair whose key is the
    // comment character alone. False, writing nothing, when the file is not open for writing, and
    // false when a line could not be written whole.
    virtual bool save(ferolList<ferolPairString>* list = nullptr);
    // True with a copy of the value in out (when given); false with out untouched.
    virtual bool getValue(const kavoStr& key, kavoStr* out, ferolList<ferolPairString>* list = nullptr);
    // Replaces the value of a present key (true) or appends a new pair (false).
    virtual bool setValue(const kavoStr& key, const kavoStr& value,
                          ferolList<ferolPairString>* list = nullptr);

protected:
    ferolList<ferolPairString> entries;
    char commentChar = ';';
    bool stripComments = true;

private:
    ferolList<ferolPairString>& listOf(ferolList<ferolPairString>* list) { return list ? *list : entries; }
};
