#pragma once
// Memory for the engine's many small objects of its own kinds (actions, nodes). A crowd's objects
// are made one after another and a frame walks them in the same order, so they are laid out in
// that order, packed with no bookkeeping between them; a piece freed is reused by the next object
// of its size. Once every object of the pool is gone (a screen replaced by the next) the memory
// is laid out afresh from its start, so what earlier screens left behind does not scatter the
// next screen's objects. Past its first block the pool grows in 2 MB blocks offered to the kernel
// for huge pages: a frame that walks tens of megabytes of a crowd then costs a page-table lookup
// per 2 MB rather than per 4 kB (dearer still in a virtual machine). Memory is never given back:
// the pool lives as long as the game. Main thread only.
//
// The sanitizer builds use the ordinary heap instead, so that a use after free is still found.
#include <cstddef>
#include <vector>

namespace ke {

class BlockPool {
  public:
    // Objects larger than `largest` bytes come from the ordinary heap.
    explicit BlockPool(size_t largest);
    ~BlockPool();  // frees its blocks: whatever still lives in them goes too
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate(size_t bytes);
    // bytes: as given to allocate.
    void free(void* p, size_t bytes);
    // False in the sanitizer builds.
    static bool isPooled();

  private:
    struct Block {
        std::byte* bytes;
        size_t size;
    };
    void* take(size_t size);
    void startAfresh();

    size_t largest_;
    std::vector<Block> blocks_;
    size_t block_ = 0;          // the block being filled
    size_t used_ = 0;           // bytes of it handed out
    std::vector<void*> freed_;  // per size in grains, pieces freed, each pointing to the next
    size_t live_ = 0;
};

}  // namespace ke
