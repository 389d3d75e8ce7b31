// Packs and unpacks a single matrix of the largest order, 46340, through the
// test host: about 13 GB at the peak, so ctest runs it alone (label
// "largest"; skip it with `ctest -LE largest`). Checks every diagonal
// element, the last one and a sample of the rest, and that one order more,
// or one row count more, is refused before anything is allocated.
#include "gateway_expectations.h"
#include "packed_layout.h"
#include "precisions.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::int32_t n = tripack::maxOrder;
constexpr std::size_t order = static_cast<std::size_t>(n);

// A distinct bit pattern per position, so a misplaced element shows.
std::uint32_t patternAt(std::size_t position) {
    return static_cast<std::uint32_t>(position * 2654435761u) | 1u;
}

class LargestOrder : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

bool sampled(std::size_t column) { return column % 997 == 0 || column + 3 >= order; }

TEST_F(LargestOrder, PacksOrder46340) {
    mxArray* input = testhost::makeArray(mxSINGLE_CLASS, order, order);
    auto* full = static_cast<std::uint32_t*>(testhost::realData(input));
    for (std::size_t column = 0; column < order; ++column) {
        full[column + column * order] = patternAt(column + column * order);
        if (sampled(column)) {
            for (std::size_t row = 0; row < column; ++row) full[row + column * order] = patternAt(row + column * order);
        }
    }
    const mxArray* output = testhost::callGateway(tripack32Gateway, {input});
    ASSERT_EQ(testhost::rowsOf(output), 1073720970u);
    ASSERT_EQ(testhost::columnsOf(output), 1u);
    const auto* packed = static_cast<const std::uint32_t*>(testhost::realData(output));
    for (std::size_t column = 0; column < order; ++column) {
        const std::size_t start = column * (column + 1) / 2;
        ASSERT_EQ(packed[start + column], patternAt(column + column * order)) << "diagonal " << column;
        if (sampled(column)) {
            for (std::size_t row = 0; row < column; ++row) {
                ASSERT_EQ(packed[start + row], patternAt(row + column * order)) << row << "," << column;
            }
        }
    }
    EXPECT_EQ(packed[1073720969u], patternAt(order * order - 1));
}

TEST_F(LargestOrder, UnpacksOrder46340) {
    const std::size_t length = 1073720970u;
    mxArray* input = testhost::makeArray(mxSINGLE_CLASS, length, 1);
    auto* packed = static_cast<std::uint32_t*>(testhost::realData(input));
    for (std::size_t position = 0; position < length; ++position) packed[position] = patternAt(position);
    const mxArray* output = testhost::callGateway(triunpack32Gateway, {input});
    ASSERT_EQ(testhost::rowsOf(output), order);
    ASSERT_EQ(testhost::columnsOf(output), order);
    const auto* full = static_cast<const std::uint32_t*>(testhost::realData(output));
    for (std::size_t column = 0; column < order; ++column) {
        const std::size_t start = column * (column + 1) / 2;
        ASSERT_EQ(full[column + column * order], patternAt(start + column)) << "diagonal " << column;
        if (sampled(column)) {
            for (std::size_t row = 0; row < column; ++row) {
                ASSERT_EQ(full[row + column * order], patternAt(start + row)) << row << "," << column;
                ASSERT_EQ(full[column + row * order], patternAt(start + row)) << column << "," << row;
            }
        }
    }
    EXPECT_EQ(full[order * order - 1], patternAt(length - 1));
}

TEST_F(LargestOrder, OneBeyondIsRefusedWithoutAllocating) {
    EXPECT_EQ(expectations::refusalBeforeCreating(
                  tripack32Gateway, {testhost::makeShapeOnly(mxSINGLE_CLASS, order + 1, order + 1)}),
              "tripack32:orderTooLarge");
    EXPECT_EQ(expectations::refusalBeforeCreating(
                  triunpack32Gateway, {testhost::makeShapeOnly(mxSINGLE_CLASS, 1u << 30, 1)}),
              "triunpack32:tooManyRows");
}

}  // namespace
