// The layout operations, against independent index arithmetic.
#include "gateway/width_named_limits.h"
#include "kernels/pack_walk.h"
#include "kernels/unpack_walk.h"
#include "reference_walks.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using tripack::columnMajorIndex;
using tripack::packedIndex;
using tripack::packedLength;

// Checks the 32-bit index arithmetic of the packed upper triangle, then uses it to check real
// packing and unpacking. Lengths are compared with known values, and indices with a counter that
// walks the columns. The limits at the largest order are settled at compile time, and the last
// test sends special floating-point values through packPages and unpackPages and compares their
// bits.
TEST(PackedLayout, PackedLengthOfKnownOrders) {
    // The length is order * (order + 1) / 2. For 46340 the product is 2147441940 before halving,
    // still below 2^31 - 1.
    const struct {
        std::int32_t order;
        std::int32_t length;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 15}, {10, 55}, {46339, 1073674630}, {46340, 1073720970}};
    for (const auto& c : cases) EXPECT_EQ(packedLength(c.order), c.length) << c.order;
}

TEST(PackedLayout, IndexFollowsTheColumnWalkOnBothSidesOfTheDiagonal) {
    constexpr std::int32_t order = 40;
    std::int32_t position = 0;
    for (std::int32_t column = 0; column < order; ++column) {
        for (std::int32_t row = 0; row <= column; ++row, ++position) {
            ASSERT_EQ(packedIndex(row, column), position) << row << "," << column;
            // Swapping row and column must give the same position, as both name one stored
            // element: (1, 2) and (2, 1) are both at 3 + 1 = 4.
            ASSERT_EQ(packedIndex(column, row), position) << column << "," << row;
        }
    }
    EXPECT_EQ(position, packedLength(order));
}

TEST(PackedLayout, LargestOrderStaysInSignedThirtyTwoBits) {
    constexpr std::int32_t n = tripack::maxOrder;
    // Signed overflow is not allowed in a constant expression, so an intermediate product that
    // overflowed would stop compilation instead of wrapping.
    static_assert(packedIndex(n - 1, n - 1) == 1073720969);
    static_assert(packedIndex(0, n - 1) == packedLength(n - 1));
    static_assert(packedIndex(n - 1, 0) == packedLength(n - 1));
    static_assert(columnMajorIndex(n - 1, n - 1, n) == 2147395599);
    static_assert(columnMajorIndex(2, 1, 5) == 7);
    // The cast comes before the multiplication, so 46341 * 46342 = 2147534622 is formed in 64
    // bits. It shows that the next order's product no longer fits.
    EXPECT_GT(static_cast<std::int64_t>(n + 1) * (n + 2), INT32_MAX);
}

TEST(PackedLayout, SpecialValuesKeepTheirBits) {
    const auto specials32 = testdata::specialValues<float>();
    const auto specials64 = testdata::specialValues<double>();
    const auto check = [](const auto& specials) {
        // A 1-by-1 block for each special value, packed and unpacked alone.
        for (const auto value : specials) {
            const std::vector<std::decay_t<decltype(value)>> full{value};
            std::vector<std::decay_t<decltype(value)>> packed(1), unpacked(1);
            tripack::packPages(full.data(), packed.data(), sizeof(value), 1, 1, tripack::Layout{}, 1);
            tripack::unpackPages(packed.data(), unpacked.data(), sizeof(value), 1, 1, tripack::Layout{}, false, nullptr,
                                 1);
            // Bits are compared because a NaN is unequal to itself and the two zeros compare
            // equal.
            EXPECT_EQ(testdata::bitsOf(value), testdata::bitsOf(unpacked[0]));
        }
        // All of them at once, in both places of every element.
        const std::int32_t n = 4;
        // Order 4 takes the first 10 special values, so the list must hold at least that many.
        std::vector<std::decay_t<decltype(specials[0])>> packed(specials.begin(), specials.begin() + packedLength(n));
        std::vector<std::decay_t<decltype(specials[0])>> full(static_cast<std::size_t>(n * n));
        tripack::unpackPages(packed.data(), full.data(), sizeof(packed[0]), n, 1, tripack::Layout{}, false, nullptr, 1);
        for (std::int32_t column = 0; column < n; ++column) {
            for (std::int32_t row = 0; row < n; ++row) {
                EXPECT_EQ(testdata::bitsOf(full[static_cast<std::size_t>(columnMajorIndex(row, column, n))]),
                          testdata::bitsOf(packed[static_cast<std::size_t>(packedIndex(row, column))]));
            }
        }
    };
    check(specials32);
    check(specials64);
}
