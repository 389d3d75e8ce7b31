// The conversions between the packed layouts and RFP where LAPACK has no
// routine to compare with (rfp_lapack_test.cpp compares the rest): complex
// parts kept apart, a leading block, the real diagonal, finiteness and a
// change of precision.
#include "rfp_test_support.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace rfptest;

// Complex parts kept apart interleave on the way in and split on the way out.
TEST(RfpConversions, SeparatePartsInterleaveAndSplit) {
    using Element = std::complex<double>;
    for (const Form& form : everyForm) {
        // RFP arranges even and odd orders differently, so both parities appear, along with the
        // single element and a larger order.
        for (std::size_t n : {1u, 6u, 7u, 40u}) {
            const std::vector<Element> packed = distinctElements<Element>(triangular(n), 3);
            std::vector<double> real(packed.size());
            std::vector<double> imaginary(packed.size());
            for (std::size_t k = 0; k < packed.size(); ++k) {
                real[k] = packed[k].real();
                imaginary[k] = packed[k].imag();
            }
            std::vector<Element> expected(packed.size());
            std::vector<Element> ours(packed.size());
            // The interleaved input gives the reference result. The split input below must match
            // it byte for byte, although its last argument is 2 instead of 1.
            tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{packed.data()}, expected.data(),
                                 conversionOf(form, n), 1);
            tripack::packedToRfp(tripack::SplitReader<double, Element>{real.data(), imaginary.data()}, ours.data(),
                                 conversionOf(form, n), 2);
            // Fatal on a mismatch, because the way back starts from ours and would only repeat the
            // same error.
            ASSERT_EQ(bytesOf(ours), bytesOf(expected)) << n;
            std::vector<double> realBack(packed.size());
            std::vector<double> imaginaryBack(packed.size());
            tripack::rfpToPacked(ours.data(), tripack::SplitWriter<double>{realBack.data(), imaginaryBack.data()},
                                 conversionOf(form, n), 2);
            EXPECT_EQ(bytesOf(realBack), bytesOf(real)) << n;
            EXPECT_EQ(bytesOf(imaginaryBack), bytesOf(imaginary)) << n;
        }
    }
}

// The RFP of a leading block is that of the block packed on its own, and
// goes back to the block's positions in the larger packed matrix only.
TEST(RfpConversions, LeadingBlockOfALargerPackedMatrix) {
    using Element = std::complex<float>;
    for (const Form& form : everyForm) {
        const tripack::Layout layout{form.triangle, true};
        for (std::size_t n : {5u, 12u, 33u}) {
            // For n = 5 the blocks have orders 0, 1, 2 and 4: an empty block, a single element,
            // about half, and all but the last row and column. The explicit std::size_t gives the
            // list one element type.
            for (std::size_t m : {std::size_t{0}, std::size_t{1}, n / 2, n - 1}) {
                const std::vector<Element> packed = distinctElements<Element>(triangular(n), 4);
                std::vector<Element> block(triangular(m));
                for (std::size_t c = 0; c < m; ++c) {
                    for (std::size_t r = tripack::storedRowBegin(c, layout); r < tripack::storedRowEnd(c, m, layout);
                         ++r) {
                        // The same element can sit at different positions in the two vectors,
                        // because lower columns get shorter with the order: (2, 1) is at 6 for
                        // order 5 but at 5 for order 4. In upper packing the position does not
                        // depend on the order.
                        block[tripack::storedPosition(r, c, m, layout)] =
                            packed[tripack::storedPosition(r, c, n, layout)];
                    }
                }
                std::vector<Element> expected(triangular(m));
                std::vector<Element> ours(triangular(m));
                tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{block.data()}, expected.data(),
                                     conversionOf(form, m), 1);
                // The block's order comes first and the order of the packed matrix second; the two
                // differ only for a leading block. The last field leaves the diagonal's imaginary
                // parts as they are.
                const tripack::RfpConversion leading{m, n, form.triangle, form.transposed, false};
                tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{packed.data()}, ours.data(), leading,
                                     1);
                ASSERT_EQ(bytesOf(ours), bytesOf(expected)) << n << " " << m;
                const Element marker(-7.0f, 7.0f);
                // The whole larger matrix starts as the marker, so a write outside the block shows
                // up as a lost marker.
                std::vector<Element> back(triangular(n), marker);
                tripack::rfpToPacked(ours.data(), tripack::ContiguousWriter<Element>{back.data()}, leading, 1);
                for (std::size_t c = 0; c < n; ++c) {
                    for (std::size_t r = tripack::storedRowBegin(c, layout); r < tripack::storedRowEnd(c, n, layout);
                         ++r) {
                        const std::size_t at = tripack::storedPosition(r, c, n, layout);
                        // Both bounds are needed to serve both triangles: in the upper one c < m
                        // already implies r < m, while in the lower one a column of the block also
                        // holds rows below it.
                        const Element want = r < m && c < m ? packed[at] : marker;
                        ASSERT_EQ(bytesOf(std::vector<Element>{back[at]}), bytesOf(std::vector<Element>{want}))
                            << n << " " << m << " at " << r << "," << c;
                    }
                }
            }
        }
    }
}

// With realDiagonal the diagonal's imaginary parts become +0 both ways;
// non-finite elements are reported, a double input converts to single.
TEST(RfpConversions, RealDiagonalFinitenessAndPrecision) {
    for (const Form& form : everyForm) {
        const std::size_t n = 9;
        const tripack::Layout layout{form.triangle, true};
        std::vector<std::complex<double>> packed = distinctElements<std::complex<double>>(triangular(n), 5);
        // A nonzero imaginary part on the diagonal makes its removal visible; if it were kept,
        // -0.5 would come back.
        for (std::size_t k = 0; k < n; ++k) packed[tripack::storedPosition(k, k, n, layout)].imag(-0.5);
        tripack::RfpConversion conversion{n, n, form.triangle, form.transposed, true};
        // The result is single while the input is double, so the same call also rounds each part.
        // Below, the expected values are the packed ones cast to float.
        std::vector<std::complex<float>> rfp(triangular(n));
        EXPECT_TRUE(
            tripack::packedToRfp(tripack::ContiguousReader<std::complex<double>, std::complex<float>>{packed.data()},
                                 rfp.data(), conversion, 1));
        std::vector<std::complex<float>> back(triangular(n));
        tripack::rfpToPacked(rfp.data(), tripack::ContiguousWriter<std::complex<float>>{back.data()}, conversion, 1);
        for (std::size_t c = 0; c < n; ++c) {
            for (std::size_t r = tripack::storedRowBegin(c, layout); r < tripack::storedRowEnd(c, n, layout); ++r) {
                const std::size_t at = tripack::storedPosition(r, c, n, layout);
                EXPECT_EQ(back[at].real(), static_cast<float>(packed[at].real()));
                const float imaginary = r == c ? 0.0f : static_cast<float>(packed[at].imag());
                // Compared as bits, because -0.0f == 0.0f would let a negative zero pass.
                EXPECT_EQ(bitsOf(back[at].imag()), bitsOf(imaginary)) << r << "," << c;
            }
        }
        for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            std::vector<std::complex<double>> spoiled = packed;
            const bool upper = form.triangle == tripack::Triangle::upper;
            // Row and column swap with the triangle so that the spoiled element is a stored one
            // off the diagonal: (2, 4) in upper, (4, 2) in lower. On the diagonal, only a
            // non-finite real part could count.
            spoiled[tripack::storedPosition(upper ? 2 : 4, upper ? 4 : 2, n, layout)].real(bad);
            EXPECT_FALSE(tripack::packedToRfp(
                tripack::ContiguousReader<std::complex<double>, std::complex<float>>{spoiled.data()}, rfp.data(),
                conversion, 2));
            // A non-finite imaginary part of the diagonal is ignored with it.
            std::vector<std::complex<double>> ignored = packed;
            ignored[tripack::storedPosition(3, 3, n, layout)].imag(bad);
            // Starting again from packed leaves the diagonal's imaginary part as the only
            // non-finite value. The conversion replaces it with 0, so it must not turn the result
            // to false.
            EXPECT_TRUE(tripack::packedToRfp(
                tripack::ContiguousReader<std::complex<double>, std::complex<float>>{ignored.data()}, rfp.data(),
                conversion, 2));
        }
    }
}

// Each diagonal element sits where the conversion puts it.
TEST(RfpConversions, DiagonalOffsets) {
    for (const tripack::Triangle triangle : {tripack::Triangle::upper, tripack::Triangle::lower}) {
        const tripack::Layout layout{triangle, true};
        // Covers the empty matrix, where only the conversion itself runs, and both parities up to
        // 41.
        for (std::size_t n = 0; n <= 41; ++n) {
            std::vector<double> packed(triangular(n), 0.0);
            // Diagonal element k holds k + 1 and the rest hold 0, so an offset that hits an
            // off-diagonal element or another diagonal element reads a different value, even for k
            // = 0.
            for (std::size_t k = 0; k < n; ++k) packed[tripack::storedPosition(k, k, n, layout)] = double(k + 1);
            std::vector<double> rfp(triangular(n));
            // Uses the form that is not transposed, since rfpDiagonalOffset takes no transposition
            // and its offsets are checked against this form.
            tripack::packedToRfp(tripack::ContiguousReader<double, double>{packed.data()}, rfp.data(),
                                 tripack::RfpConversion{n, n, triangle, false, false}, 1);
            for (std::size_t k = 0; k < n; ++k) {
                ASSERT_EQ(rfp[tripack::rfpDiagonalOffset(n, triangle, k)], double(k + 1)) << n << " " << k;
            }
        }
    }
}

}  // namespace
