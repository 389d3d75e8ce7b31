// Packs and unpacks a single matrix of the largest order, 46340, through the
// test host: about 13 GB at the peak, so ctest runs it alone (label
// "largest"; skip it with `ctest -LE largest`). Checks every diagonal
// element, the last one and a sample of the rest, and that one order more,
// or one row count more, is refused before anything is allocated. Then
// tripack and triunpack take order 46341, past every 32-bit product, in a
// 1-byte class (2.1 GB a matrix), checked element by element.
#include "gateway/width_named_limits.h"
#include "gateway_expectations.h"
#include "precisions.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::int32_t n = tripack::maxOrder;
// The order as std::size_t, so that positions and the sizes one order further on are computed in
// the wide type: 46341 * 46341 is 2147488281, more than a signed 32-bit integer holds.
constexpr std::size_t order = static_cast<std::size_t>(n);

// A distinct bit pattern per position, so a misplaced element shows.
std::uint32_t patternAt(std::size_t position) { return static_cast<std::uint32_t>(position * 2654435761u) | 1u; }

class LargestOrder : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

// Picks every 997th column and the last three, 50 of the 46340. Filling and checking must use the
// same choice, or a check would read an element that was given no pattern.
bool sampled(std::size_t column) { return column % 997 == 0 || column + 3 >= order; }

TEST_F(LargestOrder, PacksOrder46340) {
    mxArray* input = testhost::makeArray(mxSINGLE_CLASS, order, order);
    auto* full = static_cast<std::uint32_t*>(testhost::realData(input));
    // Nothing below the diagonal gets a pattern, and above it only the sampled columns do.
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
        // Columns 0 to column - 1 hold 1 + 2 + ... + column elements, so column 2 starts at 3 and
        // its diagonal element is at 3 + 2 = 5.
        const std::size_t start = column * (column + 1) / 2;
        ASSERT_EQ(packed[start + column], patternAt(column + column * order)) << "diagonal " << column;
        if (sampled(column)) {
            for (std::size_t row = 0; row < column; ++row) {
                ASSERT_EQ(packed[start + row], patternAt(row + column * order)) << row << "," << column;
            }
        }
    }
    // The last of the 46340 * 46341 / 2 = 1073720970 packed elements must be the bottom right
    // corner of the matrix.
    EXPECT_EQ(packed[1073720969u], patternAt(order * order - 1));
}

TEST_F(LargestOrder, UnpacksOrder46340) {
    const std::size_t length = 1073720970u;
    mxArray* input = testhost::makeArray(mxSINGLE_CLASS, length, 1);
    auto* packed = static_cast<std::uint32_t*>(testhost::realData(input));
    // Every packed position gets its pattern here, because each one lands somewhere in the full
    // matrix.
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
                // The mirrored element comes from the same packed position: for row 0 of column
                // 997, full[997 * order] and full[997] both hold packed[497503].
                ASSERT_EQ(full[column + row * order], patternAt(start + row)) << column << "," << row;
            }
        }
    }
    EXPECT_EQ(full[order * order - 1], patternAt(length - 1));
}

TEST_F(LargestOrder, OneBeyondIsRefusedWithoutAllocating) {
    EXPECT_EQ(expectations::refusalBeforeCreating(tripack32Gateway,
                                                  {testhost::makeShapeOnly(mxSINGLE_CLASS, order + 1, order + 1)}),
              "tripack32:orderTooLarge");
    // Twice 1 << 30 is one more than the largest signed 32-bit integer. The root of that double
    // would still round down to 46340, so it is the row count that must be refused, not the order.
    EXPECT_EQ(
        expectations::refusalBeforeCreating(triunpack32Gateway, {testhost::makeShapeOnly(mxSINGLE_CLASS, 1u << 30, 1)}),
        "triunpack32:tooManyRows");
}

}  // namespace

// Declared outside the unnamed namespace: inside it, these would name separate internal functions
// and not link to the gateways.
void tripackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void triunpackGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

// A byte per (row, column) that differs between nearby positions.
std::uint8_t byteAt(std::size_t row, std::size_t column) {
    // The shift brings higher bits of the sum into the byte that is kept. Mirrored positions then
    // tend to differ, as (1, 0) gives 187 and (0, 1) gives 4, so a transposed read shows.
    return static_cast<std::uint8_t>((row * 2654435761u + column * 40503u) >> 13);
}

TEST_F(LargestOrder, GeneralFunctionsTakeOrder46341OfOneByteElements) {
    constexpr std::size_t beyond = order + 1;
    mxArray* input = testhost::makeArray(mxINT8_CLASS, beyond, beyond);
    auto* full = static_cast<std::uint8_t*>(testhost::realData(input));
    for (std::size_t column = 0; column < beyond; ++column) {
        for (std::size_t row = 0; row < beyond; ++row) full[row + column * beyond] = byteAt(row, column);
    }
    const mxArray* packedArray = testhost::callGateway(tripackGateway, {input});
    ASSERT_EQ(testhost::rowsOf(packedArray), std::size_t{1073767311});
    const auto* packed = static_cast<const std::uint8_t*>(testhost::realData(packedArray));
    // Runs along the packed column without the start formula, so the walk itself fixes where each
    // element belongs.
    std::size_t position = 0;
    for (std::size_t column = 0; column < beyond; ++column) {
        for (std::size_t row = 0; row <= column; ++row, ++position) {
            // A plain comparison keeps the assertion macros out of about a billion steps; FAIL
            // leaves the test at the first mismatch.
            if (packed[position] != byteAt(row, column)) FAIL() << "packed " << row << "," << column;
        }
    }
    const mxArray* output = testhost::callGateway(triunpackGateway, {packedArray});
    ASSERT_EQ(testhost::rowsOf(output), beyond);
    ASSERT_EQ(testhost::columnsOf(output), beyond);
    const auto* unpacked = static_cast<const std::uint8_t*>(testhost::realData(output));
    for (std::size_t column = 0; column < beyond; ++column) {
        for (std::size_t row = 0; row < beyond; ++row) {
            // Packing dropped what stood below the diagonal, so the value expected there is the
            // mirror of the upper element, not the byte first written to the input.
            const std::uint8_t expected = row <= column ? byteAt(row, column) : byteAt(column, row);
            if (unpacked[row + column * beyond] != expected) FAIL() << "unpacked " << row << "," << column;
        }
    }
}

}  // namespace
