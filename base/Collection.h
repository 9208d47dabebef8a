#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvelin {

// An ordered list without keys whose positions count from 1.
template <typename T>
class Collection {
public:
    void add(T value) { items_.push_back(std::move(value)); }
    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    // The entry at `position` (1 … count()); throws std::out_of_range otherwise.
    const T& item(int position) const {
        if (position < 1 || position > count()) {
            throw std::out_of_range("Subscript out of range: " + std::to_string(position));
        }
        return items_[static_cast<std::size_t>(position - 1)];
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

}  // namespace korvelin
