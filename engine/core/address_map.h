#pragma once
// A map from addresses to small values in one flat table, for the engine's own bookkeeping of
// objects it tracks by address (which node a running action runs on). Open addressing with
// linear probing in a power-of-two table kept at most half full; a removal moves the entries
// after it back instead of leaving markers, so a table that sees many adds and removals stays as
// quick as a fresh one. Keys are compared by address and never read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ke {

template <typename Value>
class AddressMap {
  public:
    // The value stored for key, or null when key is not in the map.
    const Value* find(const void* key) const {
        if (entries_.empty() || !key) {
            return nullptr;
        }
        for (size_t i = home(key);; i = next(i)) {
            const Entry& entry = entries_[i];
            if (entry.key == key) {
                return &entry.value;
            }
            if (!entry.key) {
                return nullptr;
            }
        }
    }

    // Adds key, which must not be in the map yet (nor null).
    void insert(const void* key, const Value& value) {
        if ((used_ + 1) * 2 > entries_.size()) {
            grow();
        }
        size_t i = home(key);
        while (entries_[i].key) {
            i = next(i);
        }
        entries_[i] = {key, value};
        ++used_;
    }

    // Removes key; a key not in the map is nothing to remove.
    void erase(const void* key) {
        if (entries_.empty() || !key) {
            return;
        }
        size_t hole = home(key);
        while (entries_[hole].key != key) {
            if (!entries_[hole].key) {
                return;
            }
            hole = next(hole);
        }
        // Every entry after the hole that would no longer be found from its home moves back.
        const size_t mask = entries_.size() - 1;
        for (size_t i = next(hole); entries_[i].key; i = next(i)) {
            const size_t from = (i - home(entries_[i].key)) & mask;  // how far it is from home
            if (from >= ((i - hole) & mask)) {
                entries_[hole] = entries_[i];
                hole = i;
            }
        }
        entries_[hole] = {};
        --used_;
    }

    size_t size() const { return used_; }

  private:
    struct Entry {
        const void* key = nullptr;  // null: free
        Value value{};
    };

    // Fibonacci hashing: objects made one after another lie a few dozen bytes apart, which the
    // low bits alone would crowd together.
    size_t home(const void* key) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (entries_.size() - 1);
    }
    size_t next(size_t i) const { return (i + 1) & (entries_.size() - 1); }

    void grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(std::max<size_t>(64, old.size() * 2), Entry{});
        used_ = 0;
        for (const Entry& entry : old) {
            if (entry.key) {
                insert(entry.key, entry.value);
            }
        }
    }

    std::vector<Entry> entries_;
    size_t used_ = 0;
};

}  // namespace ke
