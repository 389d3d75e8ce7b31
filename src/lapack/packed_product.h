// Y = A X for a symmetric (or Hermitian) A of order n and an n-by-m X,
// through the host's BLAS: column by column from the packed form (?spmv,
// ?hpmv, c/zspmv), or from its split (kernels/product_operands.h) with two
// triangle products (?symm, ?hemm) and two block products (?gemm), the
// level-3 route, once X has enough columns to pay for the split.
#ifndef TRIPACK_PACKED_PRODUCT_H
#define TRIPACK_PACKED_PRODUCT_H

#include "kernels/packed_layout.h"
#include "kernels/product_operands.h"
#include "lapack/blas_products.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace tripack::lapack {

// The largest order whose packed length the Fortran integer counts.
constexpr std::size_t largestPackedOrder() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    unsigned long long low = 0;
    unsigned long long high = 1ull << 32;
    while (low < high) {
        const unsigned long long middle = low + (high - low + 1) / 2;
        if (middle / 2 * (middle + 1) + (middle % 2) * ((middle + 1) / 2) <= largest) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return static_cast<std::size_t>(low);
}

// The most elements of X (or Y) one call may pass: what the Fortran integer
// counts.
constexpr std::size_t largestBlasElements() {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<Int>::max());
    return largest > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                             : static_cast<std::size_t>(largest);
}

struct ProductForm {
    std::size_t order;
    Triangle triangle;
    bool hermitian;  // complex A is Hermitian, else complex symmetric
};

inline Int toInt(std::size_t value) { return static_cast<Int>(value); }

// Y = A X, column by column, from the packed A with its diagonal.
template <typename T>
void packedTimes(const ProductForm& form, const T* packed, const T* x, std::size_t columns, T* y) {
    const std::size_t n = form.order;
    const char uplo = form.triangle == Triangle::upper ? 'U' : 'L';
    for (std::size_t c = 0; c < columns; ++c) {
        // Zeroed first: a BLAS that scales y by beta = 0 would keep a NaN.
        std::memset(static_cast<void*>(y + c * n), 0, n * sizeof(T));
        packedTimesVector(uplo, form.hermitian, toInt(n), packed, x + c * n, y + c * n);
    }
}

// Y = A X from the split of A.
template <typename T>
void splitTimes(const ProductForm& form, const T* split, const T* x, std::size_t columns, T* y) {
    const SplitShape shape = splitShapeOf(form.order);
    const Int n = toInt(form.order);
    const Int n1 = toInt(shape.first);
    const Int n2 = toInt(shape.second);
    const Int m = toInt(columns);
    const Int lead = toInt(shape.lead());
    const T* block = split + shape.blockOffset();
    const char mirror = form.hermitian ? 'C' : 'T';
    if (m == 0) return;
    if (n1 > 0) triangleTimes('L', form.hermitian, n1, m, split + 1, lead, x, n, y, n);
    triangleTimes('U', form.hermitian, n2, m, split, lead, x + n1, n, y + n1, n);
    if (n1 == 0) return;
    if (form.triangle == Triangle::upper) {
        blockTimesAdd('N', n1, m, n2, block, n1, x + n1, n, y, n);
        blockTimesAdd(mirror, n2, m, n1, block, n1, x, n, y + n1, n);
    } else {
        blockTimesAdd(mirror, n1, m, n2, block, n2, x + n1, n, y, n);
        blockTimesAdd('N', n2, m, n1, block, n2, x, n, y + n1, n);
    }
}

}  // namespace tripack::lapack

#endif  // TRIPACK_PACKED_PRODUCT_H
