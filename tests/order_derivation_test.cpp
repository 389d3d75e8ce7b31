// The order a reader derives from a row count, checked against integer
// arithmetic over every admissible row count.
#include "gateway/width_named_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using tripack::orderForRowCount;
using tripack::packedLength;

namespace {

// The defining property: n is the largest integer with n * n <= 2m.
bool isIntegerSquareRootOfDouble(std::int64_t rows, std::int64_t order) {
    const std::int64_t doubled = 2 * rows;
    return order * order <= doubled && (order + 1) * (order + 1) > doubled;
}

// The first row count from `first`, `stride` apart, below `end` whose order
// is wrong, or -1.
std::int64_t firstWrongOrder(std::int64_t first, std::int64_t end, std::int64_t stride) {
    for (std::int64_t rows = first; rows < end; rows += stride) {
        if (!isIntegerSquareRootOfDouble(rows, orderForRowCount(static_cast<std::int32_t>(rows)))) return rows;
    }
    return -1;
}

}  // namespace

TEST(OrderDerivation, EveryAdmissibleRowCountGivesTheIntegerSquareRootOfTwiceIt) {
#if defined(TRIPACK_SAMPLED_TESTS)
    constexpr std::int64_t stride = 4099;  // sampled builds; the boundaries follow below
#else
    constexpr std::int64_t stride = 1;
#endif
    // Every row count, split into one contiguous share per processor.
    constexpr std::int64_t end = std::int64_t{tripack::maxPackedRows} + 1;
    const auto shares = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    const std::int64_t steps = (end + stride - 1) / stride;
    std::vector<std::int64_t> wrong(static_cast<std::size_t>(shares), -1);
    std::vector<std::thread> threads;
    for (std::int64_t k = 0; k < shares; ++k) {
        const std::int64_t first = steps * k / shares * stride;
        const std::int64_t last = std::min(end, steps * (k + 1) / shares * stride);
        threads.emplace_back(
            [&wrong, k, first, last] { wrong[static_cast<std::size_t>(k)] = firstWrongOrder(first, last, stride); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::int64_t rows : wrong) EXPECT_EQ(rows, -1) << "wrong order at " << rows << " rows";
}

TEST(OrderDerivation, RowCountsBesideEachPerfectSquareOfTwiceTheCount) {
    // Where 2m crosses a square, a rounding error in the root would show first.
    for (std::int64_t root = 1; root <= 46341; ++root) {
        const std::int64_t square = root * root;
        for (std::int64_t rows = square / 2 - 1; rows <= square / 2 + 1; ++rows) {
            if (rows < 0 || rows > tripack::maxPackedRows) continue;
            ASSERT_TRUE(isIntegerSquareRootOfDouble(rows, orderForRowCount(static_cast<std::int32_t>(rows))))
                << rows << " rows";
        }
    }
}

TEST(OrderDerivation, EveryPackedLengthGivesBackItsOrder) {
    for (std::int32_t order = 0; order <= tripack::maxOrder; ++order) {
        ASSERT_EQ(orderForRowCount(packedLength(order)), order);
    }
}

TEST(OrderDerivation, NamedRowCounts) {
    const struct {
        std::int32_t rows;
        std::int32_t order;
    } cases[] = {{0, 0},
                 {1, 1},
                 {2, 2},
                 {4, 2},
                 {5, 3},
                 {7, 3},
                 {8, 4},
                 {12, 4},
                 {13, 5},
                 {17, 5},
                 {18, 6},
                 {8392704, 4096},  // single precision would round its root up to 4097
                 {1073720970, 46340},
                 {tripack::maxPackedRows, 46340}};
    for (const auto& c : cases) EXPECT_EQ(orderForRowCount(c.rows), c.order) << c.rows;
}

TEST(OrderDerivation, LengthsThatGiveOrderNSpanTNPlusOrMinusHalfN) {
    for (std::int32_t order = 1; order <= 2000; ++order) {
        const std::int32_t low = packedLength(order) - order / 2;
        const std::int32_t high = packedLength(order) + order / 2;
        ASSERT_EQ(orderForRowCount(low), order);
        ASSERT_EQ(orderForRowCount(high), order);
        ASSERT_EQ(orderForRowCount(low - 1), order - 1);
        ASSERT_EQ(orderForRowCount(high + 1), order + 1);
    }
}
