// The operands of the packed product: panels of every layout, with and
// without conjugate mirrors, compared with the matrix the packed vector
// stands for; the diagonal put in where the layout has none; and
// conversions between classes and complex storage; and the project's own
// product, which reads the packed vector once, against a plain sum.
#include "kernels/product_operands.h"
#include "kernels/packed_product_columns.h"
#include "product_oracle.h"
#include "test_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

struct LayoutCase {
    tripack::Layout layout;
    const char* name;
};

const LayoutCase everyLayout[] = {{{tripack::Triangle::upper, true}, "upper"},
                                  {{tripack::Triangle::lower, true}, "lower"},
                                  {{tripack::Triangle::upper, false}, "upper,nodiag"},
                                  {{tripack::Triangle::lower, false}, "lower,nodiag"}};

// Where packed element (i, j) of the stored triangle sits, counted by the
// layout's definition in the README.
std::size_t position(std::size_t i, std::size_t j, std::size_t n, tripack::Layout layout) {
    if (layout.triangle == tripack::Triangle::upper) {
        return layout.diagonal ? j * (j + 1) / 2 + i : j * (j - 1) / 2 + i;
    }
    return layout.diagonal ? j * n - j * (j - 1) / 2 + (i - j) : j * (n - 1) - j * (j - 1) / 2 + (i - j - 1);
}

// The full matrix a packed vector stands for.
Complex element(const std::vector<Complex>& packed, std::size_t i, std::size_t j, std::size_t n, tripack::Layout layout,
                bool conjugate, Complex diagonal) {
    if (i == j && !layout.diagonal) return diagonal;
    const bool stored = layout.triangle == tripack::Triangle::upper ? i <= j : i >= j;
    if (stored) return packed[position(i, j, n, layout)];
    const Complex mirror = packed[position(j, i, n, layout)];
    return conjugate ? std::conj(mirror) : mirror;
}

std::vector<Complex> distinctValues(std::size_t count) {
    std::vector<Complex> values(count);
    for (std::size_t k = 0; k < count; ++k)
        values[k] = Complex(1.0 + static_cast<double>(k), -0.5 - 2.0 * static_cast<double>(k));
    return values;
}

// The parts of interleaved pairs, as the host hands them to a kernel.
tripack::OperandParts interleaved(const std::vector<Complex>& values) { return {values.data(), nullptr, true, true}; }

// Every panel of every layout holds its columns of the full matrix in the
// rows the layout keeps with the diagonal block, whose mirror it fills;
// with conjugate mirrors, the diagonal's imaginary parts are 0.
TEST(ProductOperands, PanelsHoldWholeColumnsOfEveryLayout) {
    const Complex diagonal(7.0, 0.0);
    for (const LayoutCase& c : everyLayout) {
        for (std::size_t n = 0; n <= 11; ++n) {
            for (const std::size_t width : {1, 3, 4, 16}) {
                for (const bool conjugate : {false, true}) {
                    const std::size_t stored = c.layout.diagonal ? n * (n + 1) / 2 : (n == 0 ? 0 : n * (n - 1) / 2);
                    const std::vector<Complex> packed = distinctValues(stored);
                    for (std::size_t first = 0; first < n; first += width) {
                        const std::size_t end = std::min(n, first + width);
                        const tripack::PanelRows rows = tripack::panelRowsOf(first, end, n, c.layout.triangle);
                        std::vector<Complex> panel(rows.count * (end - first), Complex(-99, -99));
                        tripack::copyPanel<Complex>(interleaved(packed), n, c.layout, conjugate, diagonal, first, end,
                                                    panel.data());
                        for (std::size_t j = first; j < end; ++j) {
                            for (std::size_t r = 0; r < rows.count; ++r) {
                                const std::size_t i = rows.begin + r;
                                Complex expected = element(packed, i, j, n, c.layout, conjugate, diagonal);
                                if (i == j && conjugate) expected = expected.real();
                                EXPECT_EQ(panel[(j - first) * rows.count + r], expected)
                                    << c.name << " n=" << n << " width=" << width << " (" << i << ", " << j << ")";
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(ProductOperands, TheDiagonalGoesWhereTheLayoutLeavesItOut) {
    const Complex diagonal(3.0, 0.0);
    for (const LayoutCase& c : everyLayout) {
        const tripack::Layout full{c.layout.triangle, true};
        for (std::size_t n = 1; n <= 6; ++n) {
            const std::size_t stored = c.layout.diagonal ? n * (n + 1) / 2 : n * (n - 1) / 2;
            const std::vector<Complex> packed = distinctValues(stored);
            std::vector<Complex> withDiagonal(n * (n + 1) / 2);
            tripack::packWithDiagonal<Complex>(interleaved(packed), n, c.layout, diagonal, withDiagonal.data());
            for (std::size_t j = 0; j < n; ++j) {
                for (std::size_t i = 0; i < n; ++i) {
                    const bool kept = full.triangle == tripack::Triangle::upper ? i <= j : i >= j;
                    if (!kept) continue;
                    EXPECT_EQ(withDiagonal[position(i, j, n, full)],
                              element(packed, i, j, n, c.layout, false, diagonal))
                        << c.name << " n=" << n;
                }
            }
        }
    }
}

// Separate float parts become interleaved double pairs; real parts become
// complex with imaginary parts 0; doubles round to the nearest float.
TEST(ProductOperands, ConversionsInterleaveWidenAndRound) {
    const float real[] = {1.5f, -2.0f, 0.25f};
    const float imaginary[] = {-1.0f, 3.0f, 8.0f};
    std::vector<Complex> pairs(3);
    tripack::convertElements<Complex>({real, imaginary, false, false}, 3, pairs.data());
    EXPECT_EQ(pairs, (std::vector<Complex>{{1.5, -1.0}, {-2.0, 3.0}, {0.25, 8.0}}));
    tripack::convertElements<Complex>({real, nullptr, false, false}, 3, pairs.data());
    EXPECT_EQ(pairs, (std::vector<Complex>{{1.5, 0.0}, {-2.0, 0.0}, {0.25, 0.0}}));
    const double wide[] = {1.0 / 3.0, 1e300};
    float narrow[2];
    tripack::convertElements<float>({wide, nullptr, false, true}, 2, narrow);
    EXPECT_EQ(narrow[0], static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(narrow[1], static_cast<float>(1e300));
    float re[3], im[3];
    tripack::separateParts(std::vector<std::complex<float>>{{1, 2}, {3, 4}, {5, 6}}.data(), 3, re, im);
    EXPECT_EQ(std::vector<float>(re, re + 3), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(std::vector<float>(im, im + 3), (std::vector<float>{2, 4, 6}));
}

template <typename T>
T valueFor(std::size_t k, double seed) {
    const double real = std::sin(seed + 0.7 * static_cast<double>(k));
    if constexpr (tripack::isComplexElement<T>) {
        using Part = typename tripack::PartOf<T>::type;
        return T(static_cast<Part>(real), static_cast<Part>(std::cos(seed + 1.3 * static_cast<double>(k))));
    } else {
        return static_cast<T>(real);
    }
}

// Y = A X from columnsTimes, for every triangle and mirror, orders on both
// sides of the vector loops' widths, a few columns, and teams larger than
// the columns they split, against a sum in long double of the full matrix
// the packed vector stands for. Sampled, each order takes its teams with one
// of the column counts, in turn.
template <typename T>
void checkColumnsTimes() {
    using Part = typename tripack::PartOf<T>::type;
    const long double tolerance = 64 * std::numeric_limits<Part>::epsilon();
    const bool complex = tripack::isComplexElement<T>;
    const std::size_t orders[] = {0, 1, 2, 3, 5, 8, 17, 40, 67};
    for (const tripack::Triangle triangle : {tripack::Triangle::upper, tripack::Triangle::lower}) {
        for (const bool conjugate : {false, true}) {
            if (conjugate && !complex) continue;
            for (std::size_t index = 0; index < std::size(orders); ++index) {
                const std::size_t n = orders[index];
                for (const std::size_t columns : {1, 2, 3}) {
                    for (const unsigned threads : {1u, 3u, 8u}) {
                        if (threads > 1 && !testruns::caseRuns(index + columns, 3)) continue;
                        std::vector<T> packed(n * (n + 1) / 2), x(n * columns), y(n * columns, T(-99));
                        for (std::size_t k = 0; k < packed.size(); ++k) packed[k] = valueFor<T>(k, 0.3);
                        for (std::size_t k = 0; k < x.size(); ++k) x[k] = valueFor<T>(k, 1.9);
                        std::vector<T> scratch(tripack::columnsTimesScratch(n, triangle, columns, threads), T(-77));
                        tripack::columnsTimes<T>(packed.data(), n, triangle, conjugate, x.data(), columns, y.data(),
                                                 threads, scratch.data());
                        expectPlainProduct(packed, n, triangle, conjugate, x, columns, y, tolerance,
                                           "n=" + std::to_string(n) + " columns=" + std::to_string(columns) +
                                               " threads=" + std::to_string(threads));
                    }
                }
            }
        }
    }
}

TEST(ProductOperands, OwnProductOfEveryKindMatchesAPlainSum) {
    checkColumnsTimes<float>();
    checkColumnsTimes<double>();
    checkColumnsTimes<std::complex<float>>();
    checkColumnsTimes<std::complex<double>>();
}

}  // namespace
