// A packed matrix as blocks that the general BLAS products take: its
// triangle halved a few times (tunables.h), each off-diagonal rectangle a
// full block of the stored columns' runs, each diagonal block a square
// holding the stored triangle. A block is copied run by run, as the packed
// columns hold them (copyStoredRuns), into room for the largest, which each
// block reuses.
#ifndef TRIPACK_PRODUCT_BLOCKS_H
#define TRIPACK_PRODUCT_BLOCKS_H

#include "kernels/packed_layout.h"
#include "kernels/tunables.h"

#include <algorithm>
#include <cstddef>

namespace tripack {

// Rows rowBegin .. rowEnd - 1 of columns columnBegin .. columnEnd - 1, of
// leading dimension rowEnd - rowBegin. A diagonal block (rows = columns)
// holds the stored triangle only.
struct ProductBlock {
    std::size_t rowBegin, rowEnd, columnBegin, columnEnd;
    bool diagonal;
    std::size_t rows() const { return rowEnd - rowBegin; }
    std::size_t columns() const { return columnEnd - columnBegin; }
};

inline constexpr std::size_t productBlocksMost = (std::size_t{2} << productBlockLevels) - 1;

struct ProductBlocks {
    ProductBlock block[productBlocksMost];
    std::size_t count;
    std::size_t largest;  // elements of the largest block
};

namespace kernels {

// The blocks of rows and columns begin .. end - 1, each half's before the
// rectangle between them.
inline void addProductBlocks(std::size_t begin, std::size_t end, Triangle triangle, std::size_t levels,
                             ProductBlocks& blocks) {
    const std::size_t size = end - begin;
    ProductBlock added{begin, end, begin, end, true};
    if (levels > 0 && size >= 2) {
        const std::size_t half = begin + size / 2;
        addProductBlocks(begin, half, triangle, levels - 1, blocks);
        addProductBlocks(half, end, triangle, levels - 1, blocks);
        added = triangle == Triangle::upper ? ProductBlock{begin, half, half, end, false}
                                            : ProductBlock{half, end, begin, half, false};
    }
    blocks.block[blocks.count++] = added;
    blocks.largest = std::max(blocks.largest, added.rows() * added.columns());
}

}  // namespace kernels

// The blocks of a packed matrix of `order` in `triangle`, halved
// productBlockLevels times, in an order where every diagonal block comes
// before the rectangles beside it.
inline ProductBlocks productBlocksOf(std::size_t order, Triangle triangle) {
    ProductBlocks blocks{};
    if (order > 0) kernels::addProductBlocks(0, order, triangle, productBlockLevels, blocks);
    return blocks;
}

}  // namespace tripack

#endif  // TRIPACK_PRODUCT_BLOCKS_H
