// LAPACK's Rectangular Full Packed format (RFP): the n(n+1)/2 elements of
// one triangle of an n-by-n matrix as one full rectangle, on which LAPACK's
// ?pftrf, ?pftrs and ?pftri run level-3 BLAS.
//
// In the normal form (TRANSR 'N') the rectangle has n + 1 rows for even n
// and n rows for odd n, and ceil(n/2) columns. Each of its columns is two
// runs of one column of the full Hermitian matrix A: one run of A's upper
// triangle (row <= column) and one of its lower triangle (row >= column),
// which is how the format lays a triangle's two halves side by side. The
// transposed form (TRANSR 'T', for complex matrices 'C') holds the
// conjugate transpose of that rectangle.
#ifndef TRIPACK_RFP_LAYOUT_H
#define TRIPACK_RFP_LAYOUT_H

#include "kernels/packed_layout.h"

#include <cstddef>

namespace tripack {

struct RfpShape {
    std::size_t rows;     // of the normal form: its leading dimension
    std::size_t columns;  // of the normal form
};

constexpr RfpShape rfpShape(std::size_t order) { return {order + (order % 2 == 0 ? 1 : 0), (order + 1) / 2}; }

// A run of RFP column `j` of the normal form: `length` rows from `rfpRow`,
// holding A(rowBegin .. rowBegin + length - 1, column).
struct RfpRun {
    std::size_t rfpRow;
    std::size_t column;
    std::size_t rowBegin;
    std::size_t length;
    bool upper;  // the run lies in A's upper triangle; otherwise in its lower one
};

struct RfpColumnRuns {
    RfpRun run[2];
};

// The two runs of normal-form column j, in RFP row order.
constexpr RfpColumnRuns rfpColumnRuns(std::size_t order, Triangle triangle, std::size_t j) {
    const bool even = order % 2 == 0;
    if (triangle == Triangle::upper) {
        // The last ceil(n/2) columns of the upper triangle, then the first
        // floor(n/2) columns' triangle, from the lower side.
        const std::size_t first = order / 2;
        return {{{0, first + j, 0, first + j + 1, true}, {first + j + 1, j, j, first - j, false}}};
    }
    // The last floor(n/2) columns' triangle, from the upper side, then the
    // first ceil(n/2) columns of the lower triangle.
    const std::size_t half = (order + 1) / 2;
    const std::size_t shift = even ? 1 : 0;
    return {{{0, half + j + shift - 1, half, j + shift, true}, {j + shift, j, j, order - j, false}}};
}

// The offset of the diagonal element A(k, k) in the normal form's array.
constexpr std::size_t rfpDiagonalOffset(std::size_t order, Triangle triangle, std::size_t k) {
    const std::size_t rows = rfpShape(order).rows;
    if (triangle == Triangle::upper) {
        const std::size_t first = order / 2;
        return k >= first ? k + (k - first) * rows : first + k + 1 + k * rows;
    }
    const std::size_t half = (order + 1) / 2;
    const std::size_t shift = order % 2 == 0 ? 1 : 0;
    return k < half ? k + shift + k * rows : (k - half) + (k + 1 - half - shift) * rows;
}

}  // namespace tripack

#endif  // TRIPACK_RFP_LAYOUT_H
