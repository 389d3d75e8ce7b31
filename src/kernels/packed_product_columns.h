// Y = A X for a packed symmetric (or Hermitian) A with its diagonal and a
// few columns of X, reading the packed vector once: each packed column j
// gives Y(kept rows, :) += a(kept rows, j) X(j, :) and
// Y(j, :) += op(a(kept rows, j)).' X(kept rows, :), one read of the column
// for both. A few threads (parallel_ranges.h) claim ranges of columns of
// equal elements, each summing into rows of its own; the calling thread
// then adds every thread's rows into Y.
#ifndef TRIPACK_PACKED_PRODUCT_COLUMNS_H
#define TRIPACK_PACKED_PRODUCT_COLUMNS_H

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/product_operands.h"
#include "kernels/scaled_dots.h"
#include "kernels/tunables.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <complex>
#include <cstddef>
#include <cstring>

namespace tripack {

namespace columnproduct {

// One packed column's two uses: its `count` kept elements off the diagonal
// `off`, in rows whose X and Y start at `x` and `y`, and its diagonal
// element; adds the column's share into y and into yDiagonal.
template <typename T>
void columnStep(const T* off, std::size_t count, T diagonal, const T* x, T xDiagonal, T* y, T& yDiagonal,
                bool conjugate) {
    if constexpr (isComplexElement<T>) {
        const T dot = addScaledAndDot(partsOf(off), count, xDiagonal, partsOf(x), partsOf(y), conjugate);
        if (conjugate) diagonal = T(diagonal.real());
        yDiagonal += dot + T(diagonal.real() * xDiagonal.real() - diagonal.imag() * xDiagonal.imag(),
                             diagonal.real() * xDiagonal.imag() + diagonal.imag() * xDiagonal.real());
    } else {
        static_cast<void>(conjugate);
        yDiagonal += addScaledAndDot(off, count, xDiagonal, x, y) + diagonal * xDiagonal;
    }
}

// The first column of member k's share of the packed columns, by the
// elements they hold: the least j whose columns before it hold at least
// k / members of them.
inline std::size_t shareStart(std::size_t order, Layout layout, unsigned k, unsigned members) {
    if (k == 0) return 0;
    if (k >= members) return order;
    std::size_t total = 0;
    layoutLength(order, true, total);
    const auto target = static_cast<std::size_t>(static_cast<long double>(total) * k / members);
    std::size_t low = 0;
    std::size_t high = order;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (storedColumnStart(middle, order, layout) >= target) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// The rows the columns first .. end - 1 add into.
struct RowSpan {
    std::size_t begin;
    std::size_t end;
};

inline RowSpan rowsOfColumns(std::size_t first, std::size_t end, std::size_t order, Triangle triangle) {
    if (first == end) return {0, 0};
    return triangle == Triangle::upper ? RowSpan{0, end} : RowSpan{first, order};
}

}  // namespace columnproduct

// Room columnsTimes needs beside Y: one Y for each member but the first.
inline std::size_t columnsTimesScratch(std::size_t order, std::size_t columns, unsigned threads) {
    return threads > 1 ? (threads - 1) * order * columns : 0;
}

// Y = A X, Y and X n-by-`columns`, A the packed matrix of `order` in
// `triangle` with its diagonal, Hermitian with `conjugate` (the diagonal's
// imaginary parts then count as 0), on up to `threads` threads, with
// `scratch` of columnsTimesScratch elements. The threads claim ranges of
// packed columns from a shared count, so that a thread slowed by another
// process on its processor (the BLAS's workers, still spinning after a
// call) leaves more of them to the others; each sums into its own Y, whose
// rows it zeroes as its ranges first reach them.
template <typename T>
void columnsTimes(const T* packed, std::size_t order, Triangle triangle, bool conjugate, const T* x,
                  std::size_t columns, T* y, unsigned threads, T* scratch) {
    using namespace columnproduct;
    const Layout layout{triangle, true};
    const std::size_t n = order;
    const bool upper = triangle == Triangle::upper;
    if (n == 0 || columns == 0) return;
    const auto multiplyColumns = [&](std::size_t first, std::size_t end, T* sum) {
        for (std::size_t j = first; j < end; ++j) {
            const T* column = packed + storedColumnStart(j, n, layout);
            const std::size_t offBegin = upper ? 0 : j + 1;
            const std::size_t count = upper ? j : n - j - 1;
            const T* off = upper ? column : column + 1;
            const T diagonal = upper ? column[j] : column[0];
            for (std::size_t c = 0; c < columns; ++c) {
                const T* xc = x + c * n;
                T* yc = sum + c * n;
                columnStep(off, count, diagonal, xc + offBegin, xc[j], yc + offBegin, yc[j], conjugate);
            }
        }
    };
    const auto zeroRows = [&](T* sum, std::size_t begin, std::size_t end) {
        if (begin >= end) return;
        for (std::size_t c = 0; c < columns; ++c) {
            std::memset(static_cast<void*>(sum + c * n + begin), 0, (end - begin) * sizeof(T));
        }
    };
    zeroRows(y, 0, n);
    const unsigned members = std::min(std::max(threads, 1u), fillThreadLimit);
    if (members == 1) return multiplyColumns(0, n, y);
    const auto ranges = static_cast<unsigned>(members * productColumnsClaimsPerThread);
    std::atomic<unsigned> next{0};
    RowSpan zeroed[fillThreadLimit];
    runRanges(members, [&](unsigned member) {
        T* sum = member == 0 ? y : scratch + (member - 1) * n * columns;
        RowSpan& rows = zeroed[member];
        rows = member == 0 ? RowSpan{0, n} : RowSpan{upper ? 0 : n, upper ? 0 : n};
        for (unsigned range = next.fetch_add(1); range < ranges; range = next.fetch_add(1)) {
            const std::size_t first = shareStart(n, layout, range, ranges);
            const std::size_t end = shareStart(n, layout, range + 1, ranges);
            const RowSpan reached = rowsOfColumns(first, end, n, triangle);
            if (reached.begin == reached.end) continue;
            // Ranges reach rows from 0 (upper) or to n (lower): the zeroed
            // rows grow at one end only.
            if (upper) {
                zeroRows(sum, rows.end, reached.end);
                rows.end = std::max(rows.end, reached.end);
            } else {
                zeroRows(sum, reached.begin, rows.begin);
                rows.begin = std::min(rows.begin, reached.begin);
            }
            multiplyColumns(first, end, sum);
        }
    });
    // A second team to add the sums would cost more than the adds.
    for (unsigned member = 1; member < members; ++member) {
        const RowSpan rows = zeroed[member];
        const T* sum = scratch + (member - 1) * n * columns;
        for (std::size_t c = 0; c < columns; ++c) {
            for (std::size_t r = rows.begin; r < rows.end; ++r) y[c * n + r] += sum[c * n + r];
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_PACKED_PRODUCT_COLUMNS_H
