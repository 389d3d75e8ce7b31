// What the unpack walk knows of a page: where it lies and how its columns
// are kept, and how an output column's lines are stored.
#ifndef TRIPACK_UNPACK_PAGE_H
#define TRIPACK_UNPACK_PAGE_H

#include "kernels/packed_layout.h"
#include "kernels/unpack_moves.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

// One page and what its walk needs to know.
struct PageWalk {
    const unsigned char* packed;
    unsigned char* full;
    std::size_t order;
    Layout layout;
    unsigned char flip;
    const unsigned char* diagonalValue;

    bool upper() const { return layout.triangle == Triangle::upper; }

    // The packed position of row 0 of column `column`, counted so that
    // adding a kept row gives that row's position.
    std::size_t rowZero(std::size_t column) const {
        return storedColumnStart(column, order, layout) - storedRowBegin(column, layout);
    }

    // Where row 0 of the column's run would lie: before the packed vector
    // for the lower layout's first column without the diagonal, so it is
    // counted as an address, which wraps, rather than by pointer
    // arithmetic, which may not. Only kept rows are read through it.
    const unsigned char* rowZeroAddress(std::size_t column, std::size_t width) const {
        return reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(packed) +
                                                      rowZero(column) * width);
    }
};

// The lines of one output column that start at rows firstLine, firstLine +
// line, ... below `limit`; firstLine may be negative for the line the
// column shares with the one before. Lines that reach outside the column
// are clipped to it and stored ordinarily. rowAt(r) is where row r's
// element is read from.
template <typename Moves, std::size_t width, typename RowAt>
void writeColumnLines(const RowAt& rowAt, unsigned char* column, std::ptrdiff_t firstLine, std::ptrdiff_t limit,
                      std::ptrdiff_t order) {
    constexpr auto line = static_cast<std::ptrdiff_t>(lineBytes / width);
    for (std::ptrdiff_t start = firstLine; start < limit; start += line) {
        if (start >= 0 && start + line <= order) {
            Moves::storeLine(rowAt(start), column + start * static_cast<std::ptrdiff_t>(width));
        } else {
            const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(start, 0);
            const std::ptrdiff_t end = std::min(start + line, order);
            std::memcpy(column + begin * static_cast<std::ptrdiff_t>(width), rowAt(begin),
                        static_cast<std::size_t>(end - begin) * width);
        }
    }
}

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_PAGE_H
