// Y = A X for a symmetric (or Hermitian) A of order n held in RFP's normal
// form (kernels/rfp_layout.h) and an n-by-m X, through the host's BLAS. RFP
// holds A = [A11 A12; A21 A22] as one rectangle: the off-diagonal block
// whole and the two diagonal blocks' triangles, so
//   Y1 = A11 X1 + A12 X2 and Y2 = A21 X1 + A22 X2
// are two products with a triangle (?symm, ?hemm) and two general ones
// (?gemm) with the one stored off-diagonal block, plain and transposed.
#ifndef TRIPACK_RFP_PRODUCT_H
#define TRIPACK_RFP_PRODUCT_H

#include "kernels/rfp_layout.h"
#include "lapack/blas_products.h"
#include "lapack/panel_product.h"

#include <cstddef>

namespace tripack::lapack {

// Where RFP's normal form of triangle `triangle` holds A's blocks: A11 of
// order `first`, A22 of order order - first, each as a triangle of a full
// array of leading dimension `lead`, and the off-diagonal block that the
// triangle stores (A12, first-by-rest, for the upper; A21, rest-by-first,
// for the lower).
struct RfpBlocks {
    std::size_t first;
    std::size_t lead;
    std::size_t block11, block22, offDiagonal;  // offsets in the RFP array
    char uplo11, uplo22;
};

constexpr RfpBlocks rfpBlocksOf(std::size_t order, Triangle triangle) {
    const std::size_t lead = rfpShape(order).rows;
    if (triangle == Triangle::upper) {
        const std::size_t first = order / 2;
        return {first, lead, first + 1, first, 0, 'L', 'U'};
    }
    const std::size_t first = (order + 1) / 2;
    const std::size_t shift = order % 2 == 0 ? 1 : 0;
    return {first, lead, shift, (1 - shift) * lead, shift + first, 'L', 'U'};
}

// Y = A X, A in RFP's normal form of `form`'s triangle (the same triangle
// the packed layout keeps), X and Y n-by-`columns` of leading dimension n.
template <typename T>
void rfpTimes(const ProductForm& form, const T* rfp, const T* x, std::size_t columns, T* y) {
    const std::size_t n = form.order;
    if (n == 0 || columns == 0) return;
    const RfpBlocks blocks = rfpBlocksOf(n, form.layout.triangle);
    const Int first = toInt(blocks.first);
    const Int rest = toInt(n - blocks.first);
    const Int m = toInt(columns);
    const Int lead = toInt(blocks.lead);
    const Int ld = toInt(n);
    const bool hermitian = form.hermitian;
    const char mirror = hermitian ? 'C' : 'T';
    const T* x2 = x + blocks.first;
    T* y2 = y + blocks.first;
    const T* off = rfp + blocks.offDiagonal;
    if (first > 0) triangleTimes(blocks.uplo11, hermitian, first, m, rfp + blocks.block11, lead, x, ld, y, ld);
    if (rest > 0) triangleTimes(blocks.uplo22, hermitian, rest, m, rfp + blocks.block22, lead, x2, ld, y2, ld);
    if (first == 0 || rest == 0) return;
    if (form.layout.triangle == Triangle::upper) {
        blockTimesAdd('N', first, m, rest, off, lead, x2, ld, y, ld);
        blockTimesAdd(mirror, rest, m, first, off, lead, x, ld, y2, ld);
    } else {
        blockTimesAdd('N', rest, m, first, off, lead, x, ld, y2, ld);
        blockTimesAdd(mirror, first, m, rest, off, lead, x2, ld, y, ld);
    }
}

}  // namespace tripack::lapack

#endif  // TRIPACK_RFP_PRODUCT_H
