// Y = A X for a packed symmetric (or Hermitian) A with its diagonal and a
// few columns of X, reading the packed vector once: each packed column j
// gives Y(kept rows, :) += a(kept rows, j) X(j, :) and
// Y(j, :) += op(a(kept rows, j)).' X(kept rows, :), one read of the column
// for both. A few threads (parallel_ranges.h) claim ranges of columns of
// equal elements, each range summing into rows of its own; the calling
// thread then adds every range's rows into Y.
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

// The ranges of packed columns a team of `members` claims: one for every
// member alone, else productColumnsClaimsPerThread for each.
inline unsigned rangesOf(unsigned members) {
    return members <= 1 ? 1 : static_cast<unsigned>(members * productColumnsClaimsPerThread);
}

inline unsigned membersOf(unsigned threads) { return std::min(std::max(threads, 1u), fillThreadLimit); }

// Range k of `ranges`: its packed columns first .. end - 1 and the rows
// they add into.
struct ColumnRange {
    std::size_t first;
    std::size_t end;
    RowSpan rows;
};

inline ColumnRange columnRange(std::size_t order, Layout layout, unsigned k, unsigned ranges) {
    const std::size_t first = shareStart(order, layout, k, ranges);
    const std::size_t end = shareStart(order, layout, k + 1, ranges);
    return {first, end, rowsOfColumns(first, end, order, layout.triangle)};
}

}  // namespace columnproduct

// Room columnsTimes needs beside Y: the rows of every range of packed
// columns but the first, which sums into Y itself.
inline std::size_t columnsTimesScratch(std::size_t order, Triangle triangle, std::size_t columns, unsigned threads) {
    using namespace columnproduct;
    const Layout layout{triangle, true};
    const unsigned ranges = rangesOf(membersOf(threads));
    std::size_t rows = 0;
    for (unsigned k = 1; k < ranges; ++k) {
        const RowSpan span = columnRange(order, layout, k, ranges).rows;
        rows += span.end - span.begin;
    }
    return rows * columns;
}

// Y = A X, Y and X n-by-`columns`, A the packed matrix of `order` in
// `triangle` with its diagonal, Hermitian with `conjugate` (the diagonal's
// imaginary parts then count as 0), on up to `threads` threads, with
// `scratch` of columnsTimesScratch elements. The threads claim ranges of
// packed columns from a shared count, so that a thread slowed by another
// process on its processor (the BLAS's workers, still spinning after a
// call) leaves more of them to the others. Each range sums into rows of
// its own, which the calling thread then adds into Y in the ranges' order:
// Y's bits do not hang on which thread took which range, so a call gives
// the same bits every time, and each column those of the call on it alone.
template <typename T>
void columnsTimes(const T* packed, std::size_t order, Triangle triangle, bool conjugate, const T* x,
                  std::size_t columns, T* y, unsigned threads, T* scratch) {
    using namespace columnproduct;
    const Layout layout{triangle, true};
    const std::size_t n = order;
    const bool upper = triangle == Triangle::upper;
    if (n == 0 || columns == 0) return;
    // Columns first .. end - 1 into `sum`, which holds rows from `firstRow`
    // on, `stride` of them for each column of X.
    const auto multiplyColumns = [&](std::size_t first, std::size_t end, T* sum, std::size_t firstRow,
                                     std::size_t stride) {
        for (std::size_t j = first; j < end; ++j) {
            const T* column = packed + storedColumnStart(j, n, layout);
            const std::size_t offBegin = upper ? 0 : j + 1;
            const std::size_t count = upper ? j : n - j - 1;
            const T* off = upper ? column : column + 1;
            const T diagonal = upper ? column[j] : column[0];
            for (std::size_t c = 0; c < columns; ++c) {
                const T* xc = x + c * n;
                T* yc = sum + c * stride;
                columnStep(off, count, diagonal, xc + offBegin, xc[j], yc + (offBegin - firstRow), yc[j - firstRow],
                           conjugate);
            }
        }
    };
    std::memset(static_cast<void*>(y), 0, n * columns * sizeof(T));
    const unsigned members = membersOf(threads);
    if (members == 1) return multiplyColumns(0, n, y, 0, n);
    const unsigned ranges = rangesOf(members);
    struct RangeSum {
        ColumnRange range;
        T* sum;
    };
    RangeSum sums[fillThreadLimit * productColumnsClaimsPerThread];
    T* next = scratch;
    for (unsigned k = 0; k < ranges; ++k) {
        sums[k].range = columnRange(n, layout, k, ranges);
        sums[k].sum = k == 0 ? y : next;
        if (k > 0) next += (sums[k].range.rows.end - sums[k].range.rows.begin) * columns;
    }
    // The first range sums into Y itself, all of whose rows are zeroed.
    sums[0].range.rows = RowSpan{0, n};
    std::atomic<unsigned> claimed{0};
    runRanges(members, [&](unsigned) {
        for (unsigned k = claimed.fetch_add(1); k < ranges; k = claimed.fetch_add(1)) {
            const ColumnRange& range = sums[k].range;
            const std::size_t stride = range.rows.end - range.rows.begin;
            if (stride == 0) continue;
            if (k > 0) std::memset(static_cast<void*>(sums[k].sum), 0, stride * columns * sizeof(T));
            multiplyColumns(range.first, range.end, sums[k].sum, range.rows.begin, stride);
        }
    });
    // A second team to add the sums would cost more than the adds.
    for (unsigned k = 1; k < ranges; ++k) {
        const RowSpan rows = sums[k].range.rows;
        const std::size_t stride = rows.end - rows.begin;
        for (std::size_t c = 0; c < columns; ++c) {
            const T* sum = sums[k].sum + c * stride;
            T* yc = y + c * n + rows.begin;
            for (std::size_t r = 0; r < stride; ++r) yc[r] += sum[r];
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_PACKED_PRODUCT_COLUMNS_H
