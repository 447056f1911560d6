#pragma once

// A key and a value whose order is the order of the key alone, in natural order: two pairs with
// the same key and different values compare equal. The entries of key-value text files.

#include "framework/core/kavoStr.h"

template <typename K, typename V> class ferolPair {
public:
    K key;
    V value;

    // Starts with two empty texts and copies each argument that is given.
    explicit ferolPair(K const* k = nullptr, V const* v = nullptr) {
        if (k) key = *k;
        if (v) value = *v;
    }
    ferolPair(ferolPair const& other) : key(other.key), value(other.value) {}
    virtual ~ferolPair() = default;

    // The plain pair has no text of its own.
    virtual kavoStr toString() const { return kavoStr(); }

    virtual ferolPair& operator=(ferolPair const& other) {
        key = other.key;
        value = other.value;
        return *this;
    }
    virtual bool operator==(ferolPair const& other) const { return key.cmp(other.key, 0) == 0; }
    virtual bool operator!=(ferolPair const& other) const { return key.cmp(other.key, 0) != 0; }
    virtual bool operator<(ferolPair const& other) const { return key.cmp(other.key, 0) < 0; }
    virtual bool operator<=(ferolPair const& other) const { return key.cmp(other.key, 0) <= 0; }
    virtual bool operator>(ferolPair const& other) const { return key.cmp(other.key, 0) > 0; }
    virtual bool operator>=(ferolPair const& other) const { return key.cmp(other.key, 0) >= 0; }
};

class ferolPairString : public ferolPair<kavoStr, kavoStr> {
public:
    using ferolPair::ferolPair;

    // "key, value"
    kavoStr toString() const override {
        kavoStr text(key);
        text += ", ";
        text += value;
        return text;
    }
};
