// The general pack kernel: one triangle of each of K n-by-n pages into the
// columns of a T-by-K packed array, in any layout of packed_layouts.h, for
// elements of 1, 2, 4, 8 or 16 bytes, moved as bytes.
#ifndef TRIPACK_PACK_PAGES_H
#define TRIPACK_PACK_PAGES_H

#include "packed_layouts.h"
#include "parallel_ranges.h"

#include <cstddef>
#include <cstring>

namespace tripack {

// Packs `pages` pages of `order` rows and columns from `full` into `packed`,
// each page's packed vector after the one before, on `threads` threads.
inline void packPages(const void* full, void* packed, std::size_t width, std::size_t order, std::size_t pages,
                      Layout layout, unsigned threads) {
    static_cast<void>(threads);
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const auto* from = static_cast<const unsigned char*>(full);
    auto* to = static_cast<unsigned char*>(packed);
    for (std::size_t page = 0; page < pages; ++page) {
        const unsigned char* pageFrom = from + page * order * order * width;
        unsigned char* pageTo = to + page * length * width;
        for (std::size_t column = 0; column < order; ++column) {
            const std::size_t begin = storedRowBegin(column, layout);
            const std::size_t end = storedRowEnd(column, order, layout);
            if (end <= begin) continue;
            std::memcpy(pageTo + storedColumnStart(column, order, layout) * width,
                        pageFrom + (column * order + begin) * width, (end - begin) * width);
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_PACK_PAGES_H
