/*
 * Reads and writes "key = value" text through the kavoFile base, keeping the pairs in a ferolList
 * and, for the object's own entries, an unordered_map from key bytes to list node. load reads the
 * whole file into one string and checks its line lengths before any pair is taken, then passes
 * each pair to setIndexed. setValue on the own entries takes the same path, so entryIndex and
 * entries stay in step. Because the index holds pointers into the list, entries must change only
 * through load and setValue. A caller's list has no lasting index: load builds a temporary one,
 * and getValue and setValue search it from the head.
 */
#include "framework/files/kavoFileCFG.h"

#include "framework/files/kavoTextLines.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// An all-blank view gives an empty one; otherwise the span runs from the first to the last
// non-blank byte, e.g. "  a b \r" gives first 2, last 4, length 3: "a b".
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The length is passed explicitly because the view is a slice of a larger buffer and ends without
// a terminator.
kavoStr textOf(std::string_view bytes) {
    kavoStr text;
    text.c(bytes.data(), static_cast<int>(bytes.size()));
    return text;
}

// Exact: natural order would also do, but letter case and every byte must count here.
bool sameKey(const kavoStr& a, const kavoStr& b) {
    return a.clen() == b.clen() && std::memcmp(a.c(), b.c(), static_cast<std::size_t>(a.clen())) == 0;
}

// Exactly clen bytes go into the index key, so the index compares keys byte for byte, as sameKey
// does.
std::string keyBytes(const kavoStr& key) {
    return std::string(key.c(), static_cast<std::size_t>(key.clen()));
}

// Linear search from the head; with duplicate keys the first node wins, matching the index's
// first-appearance rule.
ferolListNode<ferolPairString>* findKey(ferolList<ferolPairString>& list, const kavoStr& key) {
    for (auto* node = list.head; node; node = node->next) {
        if (sameKey(node->item.key, key)) return node;
    }
    return nullptr;
}

} // namespace

kavoFileCFG::kavoFileCFG(const kavoStr& path, unsigned newMode, bool useStream)
    : kavoFile(static_cast<const kavoStr*>(nullptr), newMode, useStream) {
    // The base is built with no path, so the only open is this one, and its result becomes the
    // object's error.
    error = kavoFileCFG::open(path, newMode, useStream);
}

kavoFileCFG::kavoFileCFG(const kavoStr* path, unsigned newMode, bool useStream)
    : kavoFile(static_cast<const kavoStr*>(nullptr), newMode, useStream) {
    if (path) error = kavoFileCFG::open(*path, newMode, useStream);
}

void kavoFileCFG::comment(char character, bool strip) {
    commentChar = character;
    stripComments = strip;
}

bool kavoFileCFG::load(ferolList<ferolPairString>* list) {
    if (!readable()) return false;
    std::string text;
    if (!readAtMost(&text, kMaxFileBytes)) return false;
    // Measured before any pair is taken, so that a refused file leaves the list as it was.
    if (kavoHasLineLongerThan(text, kMaxLineBytes)) {
        // Nothing has been parsed yet, so the target list is untouched.
        fail(EFBIG);
        return false;
    }

    ferolList<ferolPairString>& target = listOf(list);
    tKeyIndex listIndex;
    // Own entries reuse the lasting index. For another list, an index of its current nodes is
    // built, and try_emplace keeps the first node of a repeated key, so read lines update that
    // node, as findKey would.
    tKeyIndex* index = &entryIndex;
    if (&target != &entries) {
        index = &listIndex;
        for (tNode* node = target.head; node; node = node->next)
            listIndex.try_emplace(keyBytes(node->item.key), node);
    }
    kavoStr line;
    kavoForEachLine(text, [&](std::string_view bytes) {
        if (bytes.empty()) return true;
        line.clear();
        line.c(bytes.data(), static_cast<int>(bytes.size()));
        std::string_view content = trimmed(std::string_view(line.c(), static_cast<std::size_t>(line.clen())));
        // A comment line is one whose first non-blank byte is the comment character.
        if (content.empty() || content.front() == commentChar) return true;
        if (stripComments) {
            // The search starts at 1, since position 0 was already checked, e.g. "c = 12 ; blue"
            // is cut to "c = 12 ", whose blanks the later trims remove.
            const std::size_t cut = content.find(commentChar, 1);
            if (cut != std::string_view::npos) content = content.substr(0, cut);
        }
        // The split is at the first '=', so "k = a=b" gives key "k" and value "a=b"; a line
        // without '=' is ignored.
        const std::size_t equals = content.find('=');
        if (equals != std::string_view::npos)
            setIndexed(*index, target, textOf(trimmed(content.substr(0, equals))),
                       textOf(trimmed(content.substr(equals + 1))));
        return true;
    });
    return true;
}

bool kavoFileCFG::save(ferolList<ferolPairString>* list) {
    if (!writable()) return false;
    bool whole = true;
    std::string line;
    for (auto* node = listOf(list).head; node; node = node->next) {
        const kavoStr& key = node->item.key;
        const kavoStr& value = node->item.value;
        // Written with putstring, not the file's printf, whose buffer would cut a long value.
        line.clear();
        if (key.clen() == 1 && key.c()[0] == commentChar) {
            line.push_back(commentChar);
            line.push_back(' ');
        } else {
            line.append(key.c(), static_cast<std::size_t>(key.clen())).append(" = ");
        }
        line.append(value.c(), static_cast<std::size_t>(value.clen())).append("\n");
        // A short write marks the result false but the remaining pairs are still written.
        if (putstring(line.data(), line.size()) < line.size()) whole = false;
    }
    return whole;
}

bool kavoFileCFG::getValue(const kavoStr& key, kavoStr* out, ferolList<ferolPairString>* list) {
    const tNode* node = nullptr;
    if (list) {
        node = findKey(*list, key);
    } else if (const auto at = entryIndex.find(keyBytes(key)); at != entryIndex.end()) {
        node = at->second;
    }
    if (!node) return false;
    if (out) *out = node->item.value;
    return true;
}

bool kavoFileCFG::setValue(const kavoStr& key, const kavoStr& value, ferolList<ferolPairString>* list) {
    if (!list) return setIndexed(entryIndex, entries, key, value);
    if (auto* node = findKey(*list, key)) {
        node->item.value = value;
        return true;
    }
    // A caller's list has no index, so the new pair is only appended.
    list->append(ferolPairString(&key, &value));
    return false;
}

bool kavoFileCFG::setIndexed(tKeyIndex& index, ferolList<ferolPairString>& list, const kavoStr& key,
                             const kavoStr& value) {
    // One lookup either finds the key or reserves its slot; a new slot is pointed at the appended
    // node, which append leaves at list.tail.
    const auto [at, added] = index.try_emplace(keyBytes(key), nullptr);
    if (!added) {
        at->second->item.value = value;
        return true;
    }
    list.append(ferolPairString(&key, &value));
    at->second = list.tail;
    return false;
}
