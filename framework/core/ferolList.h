#pragma once

// A doubly linked list that owns its nodes, each allocated on its own.
//
// Elements compare with their own == and > (for key-value pairs that is the key alone), which is
// what find and the sorted insertion go by. The list keeps no element count: len() walks it.

#include <cassert>

template <typename T> class ferolListNode {
public:
    T item;
    ferolListNode* prev = nullptr;
    ferolListNode* next = nullptr;

    // Stores the neighbours without linking them back: the caller does the linking.
    explicit ferolListNode(T const& value, ferolListNode* previous = nullptr,
                           ferolListNode* following = nullptr)
        : item(value), prev(previous), next(following) {}
    // A copy belongs to no list yet.
    ferolListNode(ferolListNode const& other) : item(other.item) {}
    virtual ~ferolListNode() = default;

    virtual ferolListNode& operator=(T const& value) {
        item = value;
        return *this;
    }
    virtual bool operator==(T const& value) const { return item == value; }
    virtual bool operator!=(T const& value) const { return !(item == value); }

    // Assigns the item only; the node stays where it is.
    virtual ferolListNode& operator=(ferolListNode const& other) {
        item = other.item;
        return *this;
    }
    virtual bool operator==(ferolListNode const& other) const { return item == other.item; }
    virtual bool operator!=(ferolListNode const& other) const { return !(item == other.item); }

    // Links node after this one.
    virtual ferolListNode& operator>>(ferolListNode& node) {
        next = &node;
        node.prev = this;
        return *this;
    }
    // Links node before this one.
    virtual ferolListNode& operator<<(ferolListNode& node) {
        prev = &node;
        node.next = this;
        return *this;
    }

    // Links node between this node and its previous one.
    virtual void insertPrev(ferolListNode& node) {
        node.prev = prev;
        node.next = this;
        if (prev) prev->next = &node;
        prev = &node;
    }
    // Links node between this node and its next one.
    virtual void insertNext(ferolListNode& node) {
        node.next = next;
        node.prev = this;
        if (next) next->prev = &node;
        next = &node;
    }

    // Joins the neighbours and deletes this node. It knows nothing of a list: a list's head and
    // tail are the list's to fix.
    virtual void remove() {
        if (prev) prev->next = next;
        if (next) next->prev = prev;
        delete this;
    }
};

template <typename T> class ferolList {
public:
    using Node = ferolListNode<T>;

    Node* head = nullptr;
    Node* tail = nullptr;

    ferolList() = default;
    ferolList(ferolList const& other) { ferolList::append(other); }
    virtual ~ferolList() { ferolList::removeAll(); }

    virtual void removeAll() {
        while (head)
            removeHead();
    }

    virtual void removeHead() {
        Node* const old = head;
        if (!old) return;
        head = old->next;
        if (head)
            head->prev = nullptr;
        else
            tail = nullptr;
        delete old;
    }

    virtual void removeTail() {
        Node* const old = tail;
        if (!old) return;
        tail = old->prev;
        if (tail)
            tail->next = nullptr;
        else
            head = nullptr;
        delete old;
    }

    // Unlinks and deletes node; returns the node that followed it.
    virtual Node* remove(Node* node) {
        if (!node) return nullptr;
        Node* const following = node->next;
        if (node == head) {
            removeHead();
        } else {
            // Without this the next append would link to the freed node.
            if (node == tail) tail = node->prev;
            node->remove();
        }
        return following;
    }

    // The node index steps after the head (the head for an index below 1); null past the end.
    virtual Node* getNode(int index) const {
        Node* node = head;
        for (int i = 0; i < index && node; ++i)
            node = node->next;
        return node;
    }

    // No range check: callers keep the index below len().
    virtual T* getItem(int index) const {
        Node* const node = getNode(index);
        assert(node);
        return &node->item;
    }

    virtual ferolList& operator=(ferolList const& other) {
        if (&other == this) return *this;
        removeAll();
        append(other);
        return *this;
    }

    virtual ferolList operator+(ferolList const& other) const {
        ferolList joined(*this);
        joined.append(other);
        return joined;
    }

    virtual ferolList& operator+=(ferolList const& other) { return append(other); }
    virtual ferolList& operator+=(Node const& node) { return append(node); }
    virtual ferolList& operator+=(T const& value) { return append(value); }

    virtual ferolList& append(ferolList const& other) {
        // Stops at the other list's tail as it was, so appending a list to itself copies each
        // item once instead of chasing the copies.
        Node* const last = other.tail;
        for (Node* node = other.head; node; node = node->next) {
            append(node->item);
            if (node == last) break;
        }
        return *this;
    }

    virtual ferolList& append(Node const& node) { return append(node.item); }

    virtual ferolList& append(T const& value) {
        Node* const node = new Node(value, tail, nullptr);
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        return *this;
    }

    // A new node for value right after the first node whose item equals at's; nothing without
    // one, except that an empty list takes it as its first node. Returns the new node or null.
    virtual Node* insert(Node const& at, Node const& node) { return insert(at, node.item); }

    virtual Node* insert(Node const& at, T const& value) {
        if (!head) {
            append(value);
            return tail;
        }
        Node* const found = find(at.item);
        if (!found) return nullptr;
        Node* const node = new Node(value);
        found->insertNext(*node);
        if (found == tail) tail = node;
        return node;
    }

    // Sorted insertion: before the first node whose item is greater, so after all equal ones.
    virtual Node* insert(Node const& node) { return insert(node.item); }

    virtual Node* insert(T const& value) {
        Node* greater = head;
        while (greater && !(greater->item > value))
            greater = greater->next;
        if (!greater) {
            append(value);
            return tail;
        }
        Node* const node = new Node(value);
        greater->insertPrev(*node);
        if (greater == head) head = node;
        return node;
    }

    virtual Node* find(Node const& node) const { return find(node.item); }

    virtual Node* find(T const& value) const {
        for (Node* node = head; node; node = node->next) {
            if (*node == value) return node;
        }
        return nullptr;
    }

    virtual int len() const {
        int n = 0;
        for (Node* node = head; node; node = node->next)
            ++n;
        return n;
    }
};
