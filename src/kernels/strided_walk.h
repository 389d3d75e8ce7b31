// Walks for a strided matrix or packed vector: element i at
// data[i * stride], as the real parts of interleaved complex data lie, read
// in place. Only the width-named modules take such input, and only for
// complex arrays, so these stay short.
//
// Packing writes the packed vector strictly in order. Unpacking walks the
// upper triangle in square tiles: each tile's packed columns are gathered a
// column at a time into their own output columns, then a row at a time,
// from the cache, into their mirrors; every run goes out as whole lines
// with non-temporal stores where SSE2 has them, so that no output line is
// read first.
#ifndef TRIPACK_STRIDED_WALK_H
#define TRIPACK_STRIDED_WALK_H

#include "kernels/tunables.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {

namespace strided {

// Elements move as bit patterns: a copy through memcpy never passes a value
// through a floating-point register, where an x87 load would quiet a
// signalling NaN.
template <typename Element>
inline void copyElement(const Element* from, Element* to) {
    std::memcpy(to, from, sizeof(Element));
}

// `bytes` bytes with the whole lines of the destination streamed and the
// partial ones at either end stored ordinarily: another tile writes the
// rest of those later, and finds them in the cache.
inline void copyWholeLinesStreaming(const unsigned char* from, unsigned char* to, std::size_t bytes) {
#if defined(TRIPACK_HAVE_SSE2)
    const std::size_t head = std::min(bytes, (64 - reinterpret_cast<std::uintptr_t>(to) % 64) % 64);
    std::memcpy(to, from, head);
    for (std::size_t done = head; done + 64 <= bytes; done += 64) streamLine(from + done, to + done);
    const std::size_t tail = (bytes - head) % 64;
    std::memcpy(to + bytes - tail, from + bytes - tail, tail);
#else
    std::memcpy(to, from, bytes);
#endif
}

inline void finishStreaming() {
#if defined(TRIPACK_HAVE_SSE2)
    _mm_sfence();
#endif
}

template <typename Element>
void storeRun(const Element* run, Element* to, std::size_t count, bool streaming) {
    if (streaming) {
        copyWholeLinesStreaming(reinterpret_cast<const unsigned char*>(run), reinterpret_cast<unsigned char*>(to),
                                count * sizeof(Element));
    } else {
        std::memcpy(to, run, count * sizeof(Element));
    }
}

// One tile of columns firstColumn .. endColumn - 1 and rows firstRow ..
// endRow - 1, above the diagonal or on it, and its mirror.
struct Tile {
    std::size_t firstColumn;
    std::size_t endColumn;
    std::size_t firstRow;
    std::size_t endRow;
};

template <typename Element>
void unpackTile(const Element* packed, std::ptrdiff_t stride, Element* full, std::size_t order, const Tile& tile,
                bool streaming) {
    alignas(64) Element run[stridedTile];
    const auto at = [packed, stride](std::size_t position) {
        return packed + static_cast<std::ptrdiff_t>(position) * stride;
    };
    for (std::size_t column = tile.firstColumn; column < tile.endColumn; ++column) {
        const std::size_t end = std::min(tile.endRow, column + 1);
        const Element* from = at(column * (column + 1) / 2 + tile.firstRow);
        for (std::size_t row = tile.firstRow; row < end; ++row, from += stride) {
            copyElement(from, run + (row - tile.firstRow));
        }
        storeRun(run, full + column * order + tile.firstRow, end - tile.firstRow, streaming);
    }
    for (std::size_t row = tile.firstRow; row < tile.endRow; ++row) {
        const std::size_t first = std::max(tile.firstColumn, row + 1);
        std::size_t position = first * (first + 1) / 2 + row;
        for (std::size_t column = first; column < tile.endColumn; position += ++column) {
            copyElement(at(position), run + (column - first));
        }
        if (first < tile.endColumn) storeRun(run, full + row * order + first, tile.endColumn - first, streaming);
    }
}

}  // namespace strided

// The upper triangle of the n-by-n column-major `full`, column by column,
// into `packed`, which is written strictly in order.
template <typename Element>
void packStrided(const Element* full, std::ptrdiff_t stride, Element* packed, std::size_t order) {
    Element* to = packed;
    for (std::size_t column = 0; column < order; ++column) {
        const Element* from = full + static_cast<std::ptrdiff_t>(column * order) * stride;
        for (std::size_t row = 0; row <= column; ++row, from += stride) strided::copyElement(from, to++);
    }
}

// unpackStrided with the choice of stores made by the caller.
template <typename Element>
void unpackStridedWith(const Element* packed, std::ptrdiff_t stride, Element* full, std::size_t order, bool streaming) {
    for (std::size_t firstColumn = 0; firstColumn < order; firstColumn += stridedTile) {
        const std::size_t endColumn = std::min(order, firstColumn + stridedTile);
        for (std::size_t firstRow = 0; firstRow < endColumn; firstRow += stridedTile) {
            const strided::Tile tile{firstColumn, endColumn, firstRow, std::min(endColumn, firstRow + stridedTile)};
            strided::unpackTile(packed, stride, full, order, tile, streaming);
        }
    }
    if (streaming) strided::finishStreaming();
}

// The full symmetric matrix whose upper triangle `packed` holds.
template <typename Element>
void unpackStrided(const Element* packed, std::ptrdiff_t stride, Element* full, std::size_t order) {
    unpackStridedWith(packed, stride, full, order, order * order * sizeof(Element) >= stridedStreamingBytes);
}

}  // namespace tripack

#endif  // TRIPACK_STRIDED_WALK_H
