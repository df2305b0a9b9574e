// GS::Array: the host's array container, with value semantics.
#pragma once

#include "GS/Types.hpp"

#include <utility>
#include <vector>

namespace GS {

// A thin wrapper over std::vector that checks no index: an index passed to operator[] or Delete
// must be below GetSize(). Growing the array may move its items, which ends references and
// iterators taken earlier.
template <class T> class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}

    USize GetSize() const { return static_cast<USize>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    void Push(const T& item) { items_.push_back(item); }
    void Push(T&& item) { items_.push_back(std::move(item)); }
    void Clear() { items_.clear(); }
    // Index may equal GetSize(), which appends; items from index on shift up by one.
    void Insert(USize index, const T& item) { items_.insert(items_.begin() + index, item); }
    void Delete(USize index) { items_.erase(items_.begin() + index); }
    // Growing adds value-initialised items (0 for numbers); shrinking drops items from the end.
    void SetSize(USize size) { items_.resize(size); }
    T& operator[](USize index) { return items_[index]; }
    const T& operator[](USize index) const { return items_[index]; }
    // Needs a non-empty array, as back() of an empty vector is undefined.
    T& GetLast() { return items_.back(); }
    const T& GetLast() const { return items_.back(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    friend bool operator==(const Array& a, const Array& b) { return a.items_ == b.items_; }

private:
    std::vector<T> items_;
};

} // namespace GS
