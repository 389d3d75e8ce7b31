// Plain walks for a strided matrix or packed vector: element i at
// data[i * stride], as the real parts of interleaved complex data lie, read
// in place. Only the width-named modules take such input, and only for
// complex arrays, so these stay short; the output is written in tiles of
// whole lines so that no line is fetched from memory twice.
#ifndef TRIPACK_STRIDED_WALK_H
#define TRIPACK_STRIDED_WALK_H

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tripack {

// Elements move as bit patterns: a copy through memcpy never passes a value
// through a floating-point register, where an x87 load would quiet a
// signalling NaN.
template <typename Element>
inline void copyElement(const Element* from, Element* to) {
    std::memcpy(to, from, sizeof(Element));
}

// The upper triangle of the n-by-n column-major `full`, column by column,
// into `packed`, which is written strictly in order.
template <typename Element>
void packStrided(const Element* full, std::ptrdiff_t stride, Element* packed, std::size_t order) {
    Element* to = packed;
    for (std::size_t column = 0; column < order; ++column) {
        const Element* from = full + static_cast<std::ptrdiff_t>(column * order) * stride;
        for (std::size_t row = 0; row <= column; ++row) copyElement(from + static_cast<std::ptrdiff_t>(row) * stride, to++);
    }
}

// The full symmetric matrix whose upper triangle `packed` holds, a square
// tile of `tile` rows and columns at a time: each packed element goes to
// its own place and to its mirror within the tile's lines.
template <typename Element>
void unpackStrided(const Element* packed, std::ptrdiff_t stride, Element* full, std::size_t order) {
    constexpr std::size_t tile = 64;
    for (std::size_t firstColumn = 0; firstColumn < order; firstColumn += tile) {
        const std::size_t endColumn = std::min(order, firstColumn + tile);
        for (std::size_t firstRow = 0; firstRow < endColumn; firstRow += tile) {
            const std::size_t endRow = std::min(endColumn, firstRow + tile);
            for (std::size_t column = firstColumn; column < endColumn; ++column) {
                const std::size_t start = column * (column + 1) / 2;
                for (std::size_t row = firstRow; row < std::min(endRow, column + 1); ++row) {
                    const Element* from = packed + static_cast<std::ptrdiff_t>(start + row) * stride;
                    copyElement(from, full + column * order + row);
                    copyElement(from, full + row * order + column);
                }
            }
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_STRIDED_WALK_H
