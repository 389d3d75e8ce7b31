// Storage for the kernel tests' large buffers that is handed back to the
// next buffer of the same size instead of to the system: the sanitizers' and
// Wine's allocators map each large block afresh and fault it in page by
// page, which costs more than the tests' own work. A block is only
// ever reused at its exact size, so an access past a buffer's end still
// leaves the allocation, where AddressSanitizer sees it. A vector of this
// storage starts with its elements unset (std::vector<T>(count) sets none).
#ifndef TRIPACK_TEST_REUSED_STORAGE_H
#define TRIPACK_TEST_REUSED_STORAGE_H

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace testdata {

// The blocks most recently given back, oldest first; a few, so that the
// buffers one check holds at once all find theirs again.
class ReusedBlocks {
public:
    static constexpr std::size_t kept = 8;

    ReusedBlocks() = default;
    ReusedBlocks(const ReusedBlocks&) = delete;
    ReusedBlocks& operator=(const ReusedBlocks&) = delete;
    ~ReusedBlocks() {
        for (const auto& block : blocks) ::operator delete(block.second);
    }

    void* take(std::size_t bytes) {
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            if (block->first != bytes) continue;
            void* const taken = block->second;
            blocks.erase(std::next(block).base());
            return taken;
        }
        return ::operator new(bytes);
    }

    void give(void* block, std::size_t bytes) {
        if (blocks.size() == kept) {
            ::operator delete(blocks.front().second);
            blocks.erase(blocks.begin());
        }
        blocks.emplace_back(bytes, block);
    }

    static ReusedBlocks& ofThisThread() {
        thread_local ReusedBlocks blocks;
        return blocks;
    }

private:
    std::vector<std::pair<std::size_t, void*>> blocks;
};

template <typename Element>
struct ReusingAllocator {
    using value_type = Element;

    ReusingAllocator() = default;
    template <typename Other>
    explicit ReusingAllocator(const ReusingAllocator<Other>&) {}

    Element* allocate(std::size_t count) {
        return static_cast<Element*>(ReusedBlocks::ofThisThread().take(count * sizeof(Element)));
    }
    void deallocate(Element* block, std::size_t count) {
        ReusedBlocks::ofThisThread().give(block, count * sizeof(Element));
    }
    // Elements start uninitialised: each buffer fills its storage itself, in
    // one pass, where an element-by-element construction would be a loop of
    // single stores for the sanitizers to check one by one.
    template <typename Other>
    void construct(Other*) noexcept {}
    template <typename Other>
    bool operator==(const ReusingAllocator<Other>&) const {
        return true;
    }
    template <typename Other>
    bool operator!=(const ReusingAllocator<Other>&) const {
        return false;
    }
};

template <typename Element>
using ReusedVector = std::vector<Element, ReusingAllocator<Element>>;

}  // namespace testdata

#endif  // TRIPACK_TEST_REUSED_STORAGE_H
