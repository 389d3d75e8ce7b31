// A packed matrix as blocks that the general BLAS products take: its
// triangle halved until each diagonal block fits a room of a bounded size
// (tunables.h), each diagonal block a square holding the stored triangle,
// each off-diagonal rectangle cut into strips of whole columns that fit the
// same room. A strip is copied run by run, as the packed columns hold them
// (copyStoredRuns), into that room, which every strip reuses.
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

// Past this many halvings, the diagonal blocks take a larger room instead.
inline constexpr std::size_t productBlockLevelsMost = 6;
inline constexpr std::size_t productBlocksMost = (std::size_t{2} << productBlockLevelsMost) - 1;

struct ProductBlocks {
    ProductBlock block[productBlocksMost];
    std::size_t strips[productBlocksMost];  // of each block, one strip a step
    std::size_t count;                      // blocks
    std::size_t steps;                      // strips of every block
    std::size_t largest;                    // elements of the largest strip

    // The strip of step `step`, blocks' strips in the blocks' order.
    ProductBlock step(std::size_t step) const {
        std::size_t b = 0;
        for (; step >= strips[b]; ++b) step -= strips[b];
        const ProductBlock& whole = block[b];
        const std::size_t width = whole.columns();
        return {whole.rowBegin, whole.rowEnd, whole.columnBegin + width * step / strips[b],
                whole.columnBegin + width * (step + 1) / strips[b], whole.diagonal};
    }
};

namespace kernels {

// The blocks of rows and columns begin .. end - 1, each half's before the
// rectangle between them.
inline void addProductBlocks(std::size_t begin, std::size_t end, Triangle triangle, std::size_t levels,
                             std::size_t room, ProductBlocks& blocks) {
    const std::size_t size = end - begin;
    ProductBlock added{begin, end, begin, end, true};
    std::size_t strips = 1;
    if (levels > 0 && size >= 2) {
        const std::size_t half = begin + size / 2;
        addProductBlocks(begin, half, triangle, levels - 1, room, blocks);
        addProductBlocks(half, end, triangle, levels - 1, room, blocks);
        added = triangle == Triangle::upper ? ProductBlock{begin, half, half, end, false}
                                            : ProductBlock{half, end, begin, half, false};
        const std::size_t width = std::max<std::size_t>(1, room / added.rows());
        strips = (added.columns() + width - 1) / width;
    }
    blocks.block[blocks.count] = added;
    blocks.strips[blocks.count++] = strips;
    blocks.steps += strips;
    const std::size_t widest = (added.columns() + strips - 1) / strips;
    blocks.largest = std::max(blocks.largest, added.rows() * widest);
}

}  // namespace kernels

// The blocks of a packed matrix of `order` in `triangle` for a room of
// `room` elements, in an order where every diagonal block comes before the
// rectangles beside it: halved until the diagonal blocks fit the room (or
// productBlockLevelsMost times).
inline ProductBlocks productBlocksOf(std::size_t order, Triangle triangle, std::size_t room) {
    ProductBlocks blocks{};
    if (order == 0) return blocks;
    std::size_t levels = 0;
    for (std::size_t size = order; levels < productBlockLevelsMost && size > 1 && size * size > room; ++levels) {
        size -= size / 2;
    }
    kernels::addProductBlocks(0, order, triangle, levels, room, blocks);
    return blocks;
}

// The room of the product's blocks for elements of `elementBytes` bytes.
inline std::size_t productBlockRoom(std::size_t elementBytes) { return productBlockRoomBytes / elementBytes; }

}  // namespace tripack

#endif  // TRIPACK_PRODUCT_BLOCKS_H
