#pragma once

// Growable arrays that hold their elements by value.
//
// ferolArray<T> needs only a default-constructible, copy-assignable T. ferolDiffArray<T> adds
// element-wise equality and linear search (T needs ==), ferolSortableArray<T> adds sorting and
// binary search (T needs == and >). Every member is virtual because later classes derive from
// these templates. An array of pointers stores the pointers only and never deletes what they
// point to.

#include <algorithm>
#include <cassert>
#include <climits>
#include <utility>

template <typename T> class ferolArray {
public:
    ferolArray() = default;
    ferolArray(ferolArray const& other) { ferolArray::operator=(other); }
    virtual ~ferolArray() { ferolArray::removeAll(); }

    // Destroys every element and frees the storage.
    virtual void removeAll() {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }

    // Forgets the elements but keeps the storage: later additions overwrite them.
    virtual void clear() { count = 0; }

    // No range check: callers keep the index below len().
    virtual T* getItem(int index) const {
        assert(index >= 0 && index < count);
        return items + index;
    }

    // The copy gets the other array's capacity, not just its length.
    virtual ferolArray& operator=(ferolArray const& other) {
        if (&other == this) return *this;
        removeAll();
        alloc(other.maxLen());
        for (int i = 0; i < other.len(); ++i)
            addItem(*other.getItem(i));
        return *this;
    }

    virtual ferolArray& merge(ferolArray const& other) {
        // The count is taken once so that merging an array into itself doubles it instead of
        // running on into the elements it has just added.
        int const n = other.len();
        for (int i = 0; i < n; ++i)
            addItem(*other.getItem(i));
        return *this;
    }

    virtual ferolArray& addItem(T const& item) {
        if (capacity <= count) {
            // The item may be one of our own elements, which the reallocation destroys.
            T const keep = item;
            expand(count + 1);
            items[count++] = keep;
        } else {
            items[count++] = item;
        }
        return *this;
    }

    // The new elements are whatever the storage holds: default-constructed ones in fresh storage,
    // old values in storage kept by clear().
    virtual ferolArray& addItems(int n) {
        if (n <= 0) return *this;
        if (capacity < count + n) expand(count + n);
        count += n;
        return *this;
    }

    virtual int len() const { return count; }
    virtual int maxLen() const { return capacity; }

    // Reallocates the storage to exactly n elements and keeps the first min(len, n) of them.
    virtual int alloc(int n) {
        if (n < 0) n = 0;
        if (n == capacity) return capacity;
        int const kept = std::min(count, n);
        T* fresh = n > 0 ? new T[n]() : nullptr;
        for (int i = 0; i < kept; ++i)
            fresh[i] = std::move(items[i]);
        delete[] items;
        items = fresh;
        count = kept;
        capacity = n;
        return capacity;
    }

    // Grows the capacity to at least n by doubling, starting from 1 for an empty storage, so an
    // array grows 1, 2, 4, 8 ... and one set to 3 by alloc grows 6, 12 ...
    virtual int expand(int n) {
        int next = capacity > 0 ? capacity : 1;
        while (next < n)
            next = next > INT_MAX / 2 ? n : next * 2;
        if (next > capacity) alloc(next);
        return capacity;
    }

    virtual int fit() { return alloc(count); }

protected:
    T* items = nullptr;
    int count = 0;
    int capacity = 0;
};

template <typename T> class ferolDiffArray : public ferolArray<T> {
public:
    virtual bool isEqual(ferolDiffArray const& other) const {
        if (this->len() != other.len()) return false;
        for (int i = 0; i < this->len(); ++i) {
            if (!(*this->getItem(i) == *other.getItem(i))) return false;
        }
        return true;
    }

    virtual bool operator==(ferolDiffArray const& other) const { return isEqual(other); }
    virtual bool operator!=(ferolDiffArray const& other) const { return !isEqual(other); }

    // The first index at or after start whose element equals item, or -1.
    virtual int find(T const& item, int start = 0) const {
        for (int i = std::max(start, 0); i < this->len(); ++i) {
            if (*this->getItem(i) == item) return i;
        }
        return -1;
    }
};

template <typename T> class ferolSortableArray : public ferolDiffArray<T> {
public:
    // A stable merge sort: an ordering over user-chosen names need not be a strict weak
    // ordering, and a stable sort stays inside the range whatever the comparisons answer.
    virtual void sort(bool ascending = true) {
        if (this->len() < 2) return;
        auto const compare = ascending ? &compareAscending : &compareDescending;
        std::stable_sort(this->items, this->items + this->len(),
                         [compare](T const& a, T const& b) { return compare(&a, &b) < 0; });
    }

    // Index of an element equal to item in an array sorted ascending, or -1.
    virtual int bsearch(T const& item) const {
        int lo = 0;
        int hi = this->len() - 1;
        while (lo <= hi) {
            int const mid = lo + (hi - lo) / 2;
            T const& probe = *this->getItem(mid);
            if (probe == item) return mid;
            if (lo == hi) return -1;
            if (probe > item)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return -1;
    }

    // Index of an equal element, else of the element where the search ended: never the length,
    // so a value above every element gives the last index. -1 only for an empty array.
    virtual int bsearchClosest(T const& item) const {
        if (this->len() == 0) return -1;
        int lo = 0;
        int hi = this->len() - 1;
        while (lo <= hi) {
            int const mid = lo + (hi - lo) / 2;
            T const& probe = *this->getItem(mid);
            if (probe == item || lo == hi) return mid;
            if (probe > item)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return lo;
    }

    static int compareAscending(void const* a, void const* b) {
        T const& x = *static_cast<T const*>(a);
        T const& y = *static_cast<T const*>(b);
        if (x == y) return 0;
        return x > y ? 1 : -1;
    }

    static int compareDescending(void const* a, void const* b) { return compareAscending(b, a); }
};
