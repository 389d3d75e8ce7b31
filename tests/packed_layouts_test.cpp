// The general layouts' arithmetic, against walks that count positions.
#include "kernels/packed_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

using tripack::Layout;
using tripack::Triangle;

namespace {

// Checks the size_t arithmetic of the four triangle and diagonal layouts in both directions, from
// order to length and back, and from row and column to position. The expected positions come from
// counting kept elements in a column walk, not from a second formula. Lengths that belong to no
// order, and sizes too large to represent, must be reported through the return value.
const Layout everyLayout[] = {
    {Triangle::upper, true}, {Triangle::upper, false}, {Triangle::lower, true}, {Triangle::lower, false}};

std::size_t lengthOf(std::size_t order, bool diagonal) {
    std::size_t length = 0;
    // EXPECT is used because ASSERT can only stand in a function that returns void; after a
    // failure the test goes on with whatever length holds.
    EXPECT_TRUE(tripack::layoutLength(order, diagonal, length));
    return length;
}

}  // namespace

// Walking the kept elements column by column, row by row, visits positions
// 0, 1, 2, ... in order: the layouts are column-major packings.
TEST(PackedLayouts, KeptElementsFollowTheColumnWalk) {
    for (const Layout layout : everyLayout) {
        for (std::size_t order = 0; order <= 40; ++order) {
            std::size_t position = 0;
            for (std::size_t column = 0; column < order; ++column) {
                for (std::size_t row = 0; row < order; ++row) {
                    const bool kept = layout.triangle == Triangle::upper
                                          ? (layout.diagonal ? row <= column : row < column)
                                          : (layout.diagonal ? row >= column : row > column);
                    // storedPosition is called below only for elements that are kept. In order 3,
                    // lower without the diagonal keeps (1, 0), (2, 0) and (2, 1) at 0, 1 and 2.
                    ASSERT_EQ(tripack::isStored(row, column, order, layout), kept);
                    if (!kept) continue;
                    ASSERT_EQ(tripack::storedPosition(row, column, order, layout), position)
                        << row << "," << column << " of order " << order;
                    ++position;
                }
            }
            EXPECT_EQ(position, lengthOf(order, layout.diagonal)) << order;
        }
    }
}

TEST(PackedLayouts, EveryPackedLengthGivesBackItsOrder) {
    for (const bool diagonal : {true, false}) {
        std::size_t next = 0;
        // Without the diagonal, orders 0 and 1 both have length 0, so the walk starts at 1, the
        // order that length gives back.
        for (std::size_t order = diagonal ? 0 : 1; order <= 3000; ++order) {
            const std::size_t length = lengthOf(order, diagonal);
            // Lengths between two orders belong to none. After order 3 with the diagonal, length
            // 6, next is 7, and 7, 8 and 9 must be refused before order 4 gives 10.
            for (; next < length; ++next) {
                std::size_t ignored = 0;
                ASSERT_FALSE(tripack::orderOfLength(next, diagonal, ignored)) << next;
            }
            std::size_t back = 0;
            ASSERT_TRUE(tripack::orderOfLength(length, diagonal, back)) << length;
            ASSERT_EQ(back, order);
            next = length + 1;
        }
    }
}

// Without the diagonal, 0 elements are the 1-by-1 matrix.
TEST(PackedLayouts, EmptyVectorsAreOrderZeroOrOne) {
    // The starting 9 is neither answer, so a call that returned true without setting the order
    // would be noticed.
    std::size_t order = 9;
    ASSERT_TRUE(tripack::orderOfLength(0, true, order));
    EXPECT_EQ(order, 0u);
    ASSERT_TRUE(tripack::orderOfLength(0, false, order));
    EXPECT_EQ(order, 1u);
}

TEST(PackedLayouts, LengthsBeyondTheAddressSpaceAreReportedNotWrapped) {
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    std::size_t length = 0;
    EXPECT_FALSE(tripack::layoutLength(most, true, length));
    EXPECT_FALSE(tripack::layoutLength(most / 2, true, length));
    std::size_t order = 0;
    EXPECT_FALSE(tripack::orderOfLength(most, true, order));
    EXPECT_FALSE(tripack::orderOfLength(most, false, order));
    // Order 46341, the first past 32-bit products, in both layouts.
    EXPECT_EQ(lengthOf(46341, true), std::size_t{1073767311});
    // 46341 * 46340 / 2 is also the length of order 46340 with the diagonal; the diagonal adds
    // 46341 more, giving the 1073767311 above.
    EXPECT_EQ(lengthOf(46341, false), std::size_t{1073720970});
}
