/*
 * A sorted set of 32-bit ids that keeps up to N ids in an inline array and moves to a heap array
 * when it grows past N. The union holds either the inline array or the heap pointer, and _capacity
 * tells which one is live: above N means heap. Insert and erase find a position, then shift the
 * tail with memmove, so the order is kept on every change. Copy and move both rebuild from this
 * same rule. Clear frees the heap and returns to inline storage.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

inline namespace lodprep_simplifier {

// A set of record ids kept in ascending id order, stored inline while small:
// a point usually has about six triangles and an edge two, so most sets never
// touch the heap and a membership test is a short linear scan.
template <unsigned N>
class SmallIdSet {
public:
    using value_type = std::uint32_t;

    SmallIdSet() = default;
    // copyFrom expects a fresh or released object (capacity N), which both constructors and the
    // assignments provide.
    SmallIdSet(const SmallIdSet& other) { copyFrom(other); }
    SmallIdSet(SmallIdSet&& other) noexcept { stealFrom(other); }
    SmallIdSet& operator=(const SmallIdSet& other)
    {
        // Without the self check, release would empty the set before it is copied from itself.
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    SmallIdSet& operator=(SmallIdSet&& other) noexcept
    {
        if (this != &other) {
            release();
            stealFrom(other);
        }
        return *this;
    }
    ~SmallIdSet() { release(); }

    const value_type* begin() const { return data(); }
    const value_type* end() const { return data() + _size; }
    std::uint32_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    // i must be below size().
    value_type operator[](std::uint32_t i) const { return data()[i]; }

    bool contains(value_type id) const
    {
        const value_type* d = data();
        // Up to 16 ids a linear scan is used, and above that a binary search on the sorted array.
        if (_size <= 16) {
            for (std::uint32_t i = 0; i < _size; ++i)
                if (d[i] == id)
                    return true;
            return false;
        }
        return std::binary_search(d, d + _size, id);
    }

    // False when the id was already there.
    bool insert(value_type id)
    {
        value_type* d = data();
        // Example: in {2, 5, 9}, inserting 6 gives at=2, so 9 shifts to slot 3 and 6 goes into
        // slot 2.
        const std::uint32_t at = position(d, id);
        if (at < _size && d[at] == id)
            return false;
        if (_size == _capacity) {
            // grow may move the storage from inline to heap, so d must be fetched again before the
            // shift.
            grow();
            d = data();
        }
        std::memmove(d + at + 1, d + at, (_size - at) * sizeof(value_type));
        d[at] = id;
        ++_size;
        return true;
    }

    // False when the id was not there.
    bool erase(value_type id)
    {
        value_type* d = data();
        const std::uint32_t at = position(d, id);
        // at equals _size when id is greater than every element, and that is checked before d[at]
        // is read.
        if (at == _size || d[at] != id)
            return false;
        std::memmove(d + at, d + at + 1, (_size - at - 1) * sizeof(value_type));
        --_size;
        return true;
    }

    void clear() { release(); }

private:
    // Index of the first element not less than id; a plain scan while the set is small.
    std::uint32_t position(const value_type* d, value_type id) const
    {
        if (_size <= 16) {
            std::uint32_t i = 0;
            while (i < _size && d[i] < id)
                ++i;
            return i;
        }
        return static_cast<std::uint32_t>(std::lower_bound(d, d + _size, id) - d);
    }

    // Capacity picks the live union member; it is never below N.
    value_type* data() { return _capacity > N ? _heap : _inline; }
    const value_type* data() const { return _capacity > N ? _heap : _inline; }

    void grow()
    {
        // Capacity doubles: with N=4 it goes 4, 8, 16.
        const std::uint32_t capacity = _capacity * 2;
        value_type* storage = new value_type[capacity];
        // The copy happens while data() still points at the old storage, before _heap is replaced.
        std::memcpy(storage, data(), _size * sizeof(value_type));
        // Inline storage is part of the object and must not be freed.
        if (_capacity > N)
            delete[] _heap;
        _heap = storage;
        _capacity = capacity;
    }
    void release()
    {
        if (_capacity > N)
            delete[] _heap;
        _capacity = N;
        _size = 0;
    }
    void copyFrom(const SmallIdSet& other)
    {
        if (other._size > N) {
            // The heap copy gets exactly other._size slots, so the next insert doubles from there.
            _heap = new value_type[other._size];
            _capacity = other._size;
        }
        std::memcpy(data(), other.data(), other._size * sizeof(value_type));
        _size = other._size;
    }
    void stealFrom(SmallIdSet& other)
    {
        // A heap buffer changes owner without copying; inline ids are copied.
        if (other._capacity > N) {
            _heap = other._heap;
            _capacity = other._capacity;
        } else {
            std::memcpy(_inline, other._inline, other._size * sizeof(value_type));
        }
        _size = other._size;
        // Resetting other to empty inline storage stops its destructor from freeing the buffer
        // taken here.
        other._capacity = N;
        other._size = 0;
    }

    union {
        value_type _inline[N];
        value_type* _heap;
    };
    std::uint32_t _size = 0;
    std::uint32_t _capacity = N;
};

} // namespace lodprep_simplifier
