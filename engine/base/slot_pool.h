#pragma once
// Small values of many objects (a node's position) kept side by side in slots of their own, so
// that a frame that changes a crowd's values writes a packed run of them instead of a line of each
// object. A slot keeps its address as long as it is held (the pool grows by whole chunks and never
// moves one), and the lowest free slot is always handed out first: a crowd made after others have
// come and gone still lies in a dense run in the order it was made. Once every slot is free the
// pool starts again from its first. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace ke {

template <typename T>
class SlotPool {
  public:
    struct Slot {
        T* value;
        uint32_t index;
    };

    // A held slot; its value is whatever its last holder left.
    Slot take() {
        uint32_t index = 0;
        if (!freed_.empty()) {
            index = freed_.top();
            freed_.pop();
        } else {
            index = end_++;
            if (index / kChunk == chunks_.size()) {
                chunks_.push_back(std::make_unique<T[]>(kChunk));
            }
        }
        ++live_;
        return {&chunks_[index / kChunk][index % kChunk], index};
    }

    void give(uint32_t index) {
        if (--live_ == 0) {
            freed_ = {};
            end_ = 0;
            return;
        }
        freed_.push(index);
    }

    size_t live() const { return live_; }

  private:
    static constexpr uint32_t kChunk = 8192;

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> freed_;
    uint32_t end_ = 0;  // slots past this were never handed out since the pool last started again
    size_t live_ = 0;
};

}  // namespace ke
