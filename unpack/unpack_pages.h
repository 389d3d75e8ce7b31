// The general unpack kernel: each column of a T-by-K packed array into a
// full n-by-n page, in any layout of packed_layouts.h, for elements of 1, 2,
// 4, 8 or 16 bytes, moved as bytes.
//
// The mirror of a kept element is the element itself, or, for Hermitian
// pages, the element with its top bit flipped: on a little-endian machine the
// sign of the imaginary part of an interleaved complex element, or the sign
// of each element of a separate imaginary array. Without the diagonal in the
// layout, every diagonal element is `diagonalValue`, `width` bytes.
#ifndef TRIPACK_UNPACK_PAGES_H
#define TRIPACK_UNPACK_PAGES_H

#include "packed_layouts.h"
#include "parallel_ranges.h"

#include <cstddef>
#include <cstring>

namespace tripack {

inline void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                        Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    static_cast<void>(threads);
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const auto* from = static_cast<const unsigned char*>(packed);
    auto* to = static_cast<unsigned char*>(full);
    for (std::size_t page = 0; page < pages; ++page) {
        const unsigned char* pageFrom = from + page * length * width;
        unsigned char* pageTo = to + page * order * order * width;
        for (std::size_t column = 0; column < order; ++column) {
            for (std::size_t row = 0; row < order; ++row) {
                unsigned char* element = pageTo + (column * order + row) * width;
                if (isStored(row, column, order, layout)) {
                    std::memcpy(element, pageFrom + storedPosition(row, column, order, layout) * width, width);
                } else if (row == column) {
                    std::memcpy(element, diagonalValue, width);
                } else {
                    std::memcpy(element, pageFrom + storedPosition(column, row, order, layout) * width, width);
                    if (conjugateMirror) element[width - 1] ^= 0x80u;
                }
            }
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_PAGES_H
