// The oracle of the product tests: Y = A X summed in long double from the
// packed vector of A with its diagonal, checked element by element within
// a tolerance relative to the magnitude of each sum's terms.
#ifndef TRIPACK_TESTS_PRODUCT_ORACLE_H
#define TRIPACK_TESTS_PRODUCT_ORACLE_H

#include "kernels/packed_layout.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

template <typename T>
void expectPlainProduct(const std::vector<T>& packed, std::size_t n, tripack::Triangle triangle, bool conjugate,
                        const std::vector<T>& x, std::size_t columns, const std::vector<T>& y, long double tolerance,
                        const std::string& context) {
    using Wide = std::complex<long double>;
    const tripack::Layout layout{triangle, true};
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t i = 0; i < n; ++i) {
            Wide sum = 0;
            long double magnitude = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const bool stored = triangle == tripack::Triangle::upper ? i <= j : i >= j;
                Wide a(packed[tripack::storedPosition(stored ? i : j, stored ? j : i, n, layout)]);
                if (!stored && conjugate) a = std::conj(a);
                if (i == j && conjugate) a = a.real();
                const Wide term = a * Wide(x[c * n + j]);
                sum += term;
                magnitude += std::abs(term);
            }
            EXPECT_LE(std::abs(Wide(y[c * n + i]) - sum), tolerance * (1 + magnitude))
                << context << " conjugate=" << conjugate << " lower=" << (triangle == tripack::Triangle::lower)
                << " at (" << i << ", " << c << ")";
        }
    }
}

#endif  // TRIPACK_TESTS_PRODUCT_ORACLE_H
