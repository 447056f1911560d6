#pragma once

// kavoFileCFG: a key-value text file, one "key = value" pair per line, with comment lines and
// inline comments. The pairs keep the order of their first appearance; a later line with the same
// key replaces the value in place. Keys are exact: letter case counts.
//
// The files are outside data (a skin's colours): load reads a file in one pass and refuses one
// beyond the bounds below whole, and finds keys through an index, so that no file, however built,
// costs more than its bounded size in time and memory.

#include "framework/core/ferolList.h"
#include "framework/core/ferolPair.h"
#include "framework/files/kavoFile.h"

#include <string>
#include <unordered_map>

class kavoFileCFG : public kavoFile {
public:
    // The most that load reads: a colour file holds a few hundred bytes, and a value of several
    // kilobytes still fits a line.
    static constexpr unsigned long long kMaxFileBytes = 1024 * 1024;
    static constexpr unsigned long long kMaxLineBytes = 64 * 1024;

    // An empty list, the comment character ';' with inline comments stripped, then the open.
    kavoFileCFG(const kavoStr& path, unsigned mode, bool stream = true);
    // The same; a null path opens nothing.
    kavoFileCFG(const kavoStr* path, unsigned mode, bool stream = true);

    virtual void comment(char character, bool strip);
    // Each operation works on the given list, or on the object's own entries when it is null.
    // Reads every line to the end of the file; false, reading nothing, when the file is not open
    // for reading. Existing pairs of the list stay; read keys replace their values. A file of more
    // than kMaxFileBytes bytes from the position, or with a line of more than kMaxLineBytes (its
    // line feed and carriage returns not counted), is refused: false with the error EFBIG, the list as it
    // was.
    virtual bool load(ferolList<ferolPairString>* list = nullptr);
    // Writes every pair in list order: "key = value", or "; value" for a pair whose key is the
    // comment character alone. False, writing nothing, when the file is not open for writing, and
    // false when a line could not be written whole.
    virtual bool save(ferolList<ferolPairString>* list = nullptr);
    // True with a copy of the value in out (when given); false with out untouched. On the object's
    // own entries the key is found through their index; another list is searched from its head.
    virtual bool getValue(const kavoStr& key, kavoStr* out, ferolList<ferolPairString>* list = nullptr);
    // Replaces the value of a present key (true) or appends a new pair (false).
    virtual bool setValue(const kavoStr& key, const kavoStr& value,
                          ferolList<ferolPairString>* list = nullptr);

protected:
    ferolList<ferolPairString> entries;
    char commentChar = ';';
    bool stripComments = true;

private:
    using tNode = ferolListNode<ferolPairString>;
    // Key bytes to the node of their first appearance.
    using tKeyIndex = std::unordered_map<std::string, tNode*>;

    ferolList<ferolPairString>& listOf(ferolList<ferolPairString>* list) { return list ? *list : entries; }
    // Sets the value of the key's node, or appends a pair and indexes it; true when the key was there.
    static bool setIndexed(tKeyIndex& index, ferolList<ferolPairString>& list, const kavoStr& key,
                           const kavoStr& value);

    // The index of entries, which change only through load and setValue.
    tKeyIndex entryIndex;
};
