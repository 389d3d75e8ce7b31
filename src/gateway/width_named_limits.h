// The width-named modules' packed upper-triangle layout and its 32-bit
// arithmetic.
//
// A symmetric matrix of order n is kept as the n(n+1)/2 elements of its upper
// triangle, diagonal included, column by column: (0,0), (0,1), (1,1), (0,2),
// (1,2), (2,2), ...  Element (k, j) with k <= j sits at position j(j+1)/2 + k,
// the upper packed storage of LAPACK counted from 0.
//
// Orders, lengths and positions are signed 32-bit integers, as in the host's
// original 32-bit ABI; every result below fits for orders up to maxOrder.
// Nothing here depends on a host header, so tests and benchmarks call it
// directly.
#ifndef TRIPACK_WIDTH_NAMED_LIMITS_H
#define TRIPACK_WIDTH_NAMED_LIMITS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tripack {

// Largest order n for which n * (n + 1) fits a signed 32-bit integer.
inline constexpr std::int32_t maxOrder = 46340;

// Largest row count whose double, 2m, still fits a signed 32-bit integer.
inline constexpr std::int32_t maxPackedRows = (1 << 30) - 1;

// T(n) = n(n+1)/2: the product first, so the halving is exact.
constexpr std::int32_t packedLength(std::int32_t order) { return order * (order + 1) / 2; }

// Packed position of element (row, column), on either side of the diagonal.
constexpr std::int32_t packedIndex(std::int32_t row, std::int32_t column) {
    return row <= column ? packedLength(column) + row : packedLength(row) + column;
}

// The order a reader takes from a packed vector's row count m, 0 <= m <=
// maxPackedRows: floor(sqrt(2m)), the largest n with n * n <= 2m. A packed
// length T(n) gives back n. Double precision is required: below 2^31 its
// square root never rounds up to the next integer, while single precision
// would turn 8392704 rows into order 4097 instead of 4096. The conversion
// truncates, which for a non-negative root is the floor, without the library
// call that floor is on 32-bit x86.
inline std::int32_t orderForRowCount(std::int32_t rows) {
    const std::int32_t doubled = 2 * rows;
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(doubled)));
}

// Linear position of element (row, column) in column-major host storage.
constexpr std::int32_t columnMajorIndex(std::int32_t row, std::int32_t column, std::int32_t rows) {
    return row + column * rows;
}

}  // namespace tripack

#endif  // TRIPACK_WIDTH_NAMED_LIMITS_H
