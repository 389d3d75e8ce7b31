// A packed matrix as blocks that the general BLAS products take: its
// triangle halved a few times (tunables.h), each off-diagonal rectangle a
// full block of the stored columns' runs, each diagonal block a square
// holding the stored triangle. A block is copied run by run, as the packed
// columns hold them, into room for the largest, which each block reuses.
#ifndef TRIPACK_PRODUCT_BLOCKS_H
#define TRIPACK_PRODUCT_BLOCKS_H

#include "kernels/packed_layout.h"
#include "kernels/product_operands.h"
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

// Columns from .. to - 1 of `block` of the packed matrix `parts`, as T,
// into `room` (the block's storage), with `diagonal` on the diagonal where
// the layout leaves it out. Outside the stored runs nothing is written: the
// products read a diagonal block's stored triangle only.
template <typename T>
void copyBlockColumns(const OperandParts& parts, std::size_t order, Layout layout, T diagonal,
                      const ProductBlock& block, std::size_t from, std::size_t to, T* room) {
    withReader<T>(parts, [&](const auto& read) {
        for (std::size_t c = from; c < to; ++c) {
            const std::size_t rowBegin = storedRowBegin(c, layout);
            const std::size_t first = std::max(block.rowBegin, rowBegin);
            const std::size_t last = std::min(block.rowEnd, storedRowEnd(c, order, layout));
            T* column = room + (c - block.columnBegin) * block.rows();
            if (last > first) {
                readRun(read, storedColumnStart(c, order, layout) + (first - rowBegin), last - first,
                        column + (first - block.rowBegin));
            }
            if (block.diagonal && !layout.diagonal) column[c - block.rowBegin] = diagonal;
        }
    });
}

}  // namespace tripack

#endif  // TRIPACK_PRODUCT_BLOCKS_H
