// The width-named unpacking gateways, triunpack32 and triunpack64, on the
// test host: their results, their host calls, and their refusal of every
// input they cannot unpack safely.
#include "gateway_expectations.h"
#include "precisions.h"
#include "reference_walks.h"
#include "test_data.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Runs each gateway test once for every precision in precisions::Both. Tests build a packed input,
// call Precision::unpack through the test host and compare the full matrix with hand-worked values
// or with reference::unpackByWalk. unpackedElements also checks class, realness and a square
// shape, so tests that use it compare elements only. The refusal tests look at error identifiers
// and messages instead, and the two loops over input lengths together fix how a row count turns
// into an order.
template <typename Precision>
class WidthNamedUnpackGateway : public expectations::HostTest<Precision> {
protected:
    using Element = typename Precision::Element;

    // rows and columns are separate because the gateway also takes inputs that are not vectors. It
    // uses their leading elements in column-major order.
    static mxArray* packed(std::size_t rows, std::size_t columns, const std::vector<Element>& values) {
        return expectations::HostTest<Precision>::filled(rows, columns, values);
    }
    static mxArray* unpack(const mxArray* input, int nlhs = 1) {
        return testhost::callGateway(Precision::unpack, {input}, nlhs);
    }
    static std::string id(const char* mnemonic) { return precisions::id(Precision::unpackName, mnemonic); }
    // order is the expected row and column count. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    static std::vector<Element> unpackedElements(const mxArray* input, std::size_t order) {
        const mxArray* output = unpack(input);
        EXPECT_EQ(testhost::classOf(output), Precision::classId);
        EXPECT_FALSE(testhost::isComplex(output));
        EXPECT_EQ(testhost::rowsOf(output), order);
        EXPECT_EQ(testhost::columnsOf(output), order);
        return testhost::elementsOf<Element>(output);
    }
};

TYPED_TEST_SUITE(WidthNamedUnpackGateway, precisions::Both, precisions::Names);

TYPED_TEST(WidthNamedUnpackGateway, SmallPackedVectorsGiveTheirSymmetricMatrices) {
    using E = typename TestFixture::Element;
    EXPECT_EQ(this->unpackedElements(this->packed(3, 1, {1, 2, 3}), 2), (std::vector<E>{1, 2, 2, 3}));
    // The packed columns are {1}, {2, 3} and {4, 5, 6}. Output column 0 takes the first element of
    // each, 1, 2 and 4, and output column 1 takes 2 and 3 from its own packed column and then 5
    // from the last.
    EXPECT_EQ(this->unpackedElements(this->packed(6, 1, {1, 2, 3, 4, 5, 6}), 3),
              (std::vector<E>{1, 2, 4, 2, 3, 5, 4, 5, 6}));
}

TYPED_TEST(WidthNamedUnpackGateway, EveryOrderUpTo60MatchesTheWalkAndFillsEveryElement) {
    // Created arrays start as a fill pattern, so an element left unwritten shows.
    using E = typename TestFixture::Element;
    // Order 0 passes a 0-by-1 input and expects a 0-by-0 matrix. Odd orders place the output
    // columns at changing offsets within a 64-byte line.
    for (std::int32_t n = 0; n <= 60; ++n) {
        const auto values = testdata::distinctValues<E>(tripack::packedLength(n));
        const auto full = this->unpackedElements(this->packed(values.size(), 1, values), static_cast<std::size_t>(n));
        // ASSERT stops at the first order that differs, which is the smallest one that fails.
        ASSERT_EQ(testdata::bitsOf(full), testdata::bitsOf(reference::unpackByWalk(values, n)));
    }
}

TYPED_TEST(WidthNamedUnpackGateway, ReadsTheInputOnlyAfterCheckingItAndFillsTheOutputAfterStoringIt) {
    const mxArray* input = this->packed(6, 1, {1, 2, 3, 4, 5, 6});
    const mxArray* output = this->unpack(input);
    // Six rows give order 3, so the created array must be 3-by-3.
    expectations::expectChecksThenReadCreateFill(input, output, {3, 3, TypeParam::classId, mxREAL});
}

TYPED_TEST(WidthNamedUnpackGateway, OnlyTheFirstPackedLengthOfElementsIsUsed) {
    using E = typename TestFixture::Element;
    // The row count alone picks the order, by the nearest packed length: 12 rows lie closer to 10
    // than to 15 and give order 4. The elements may come from later columns. A 2-by-2 input has
    // order 2 and takes its third element from column 1, while a 1-by-5 input has order 1 and uses
    // one element.
    const struct {
        const char* name;
        std::size_t rows, columns;
        std::size_t order;
    } cases[] = {
        {"0-by-0", 0, 0, 0},
        {"0 rows, 4 columns", 0, 4, 0},
        {"1-by-1", 1, 1, 1},
        {"row vector", 1, 5, 1},
        {"packed length, 3 columns", 6, 3, 3},
        {"length 4 reads as order 2", 4, 1, 2},
        {"length 7 reads as order 3", 7, 1, 3},
        {"length 11 reads as order 4", 11, 1, 4},
        {"length 12 reads as order 4", 12, 1, 4},
        {"length 16 reads as order 5", 16, 1, 5},
        {"length 17 reads as order 5", 17, 1, 5},
        {"length 2, 2 columns hold order 2", 2, 2, 2},
    };
    for (const auto& c : cases) {
        testhost::reset();
        const auto values = testdata::distinctValues<E>(static_cast<std::int64_t>(c.rows * c.columns));
        const auto order = static_cast<std::int32_t>(c.order);
        // Keeps the leading elements that the order needs, for example 10 of the 12 in the length
        // 12 case. The order in the table must not need more than rows * columns elements, or this
        // range would run past the end.
        const std::vector<E> used(values.begin(), values.begin() + tripack::packedLength(order));
        EXPECT_EQ(this->unpackedElements(this->packed(c.rows, c.columns, values), c.order),
                  reference::unpackByWalk(used, order))
            << c.name;
    }
}

TYPED_TEST(WidthNamedUnpackGateway, ComplexInputUnpacksItsRealPartIntoARealArray) {
    using E = typename TestFixture::Element;
    // The imaginary parts are the negated real parts, so one that reached the output would show as
    // a negative number.
    mxArray* input = testhost::makeArray(TypeParam::classId, 3, 1, true);
    const E real[] = {1, 2, 3};
    const E imaginary[] = {-1, -2, -3};
    std::memcpy(testhost::realData(input), real, sizeof real);
    std::memcpy(testhost::imaginaryData(input), imaginary, sizeof imaginary);
    EXPECT_EQ(this->unpackedElements(input, 2), (std::vector<E>{1, 2, 2, 3}));
}

TYPED_TEST(WidthNamedUnpackGateway, SpecialValuesKeepTheirBitsInBothPlaces) {
    using E = typename TestFixture::Element;
    auto values = testdata::specialValues<E>();
    // Order 4 needs 4 * 5 / 2 = 10 elements. Were the list shorter, zeros would fill the end.
    values.resize(10);
    const auto full = this->unpackedElements(this->packed(10, 1, values), 4);
    for (std::int32_t column = 0; column < 4; ++column) {
        for (std::int32_t row = 0; row < 4; ++row) {
            // The loops cover both triangles, so packedIndex is also called with row greater than
            // column and must name the mirrored element: (1, 2) and (2, 1) both mean packed
            // position 3 + 1 = 4. Bits are compared because == finds a NaN unequal to itself and
            // takes -0 for 0.
            EXPECT_EQ(testdata::bitsOf(full[static_cast<std::size_t>(row + 4 * column)]),
                      testdata::bitsOf(values[static_cast<std::size_t>(tripack::packedIndex(row, column))]))
                << row << "," << column;
        }
    }
}

TYPED_TEST(WidthNamedUnpackGateway, OutputSlotIsSetWhateverTheOutputCountAndLaterInputsAreIgnored) {
    const mxArray* input = this->packed(1, 1, {5});
    const mxArray* other = testhost::makeArray(mxCELL_CLASS, 1, 1);
    // The output count of 0 must not keep the result from being stored.
    ASSERT_NE(testhost::callGateway(TypeParam::unpack, {input, other}, 0), nullptr);
    // No recorded host call may name the second input, not even to ask for its class.
    for (const auto& call : testhost::calls()) EXPECT_NE(call.array, other) << call.function;
}

TYPED_TEST(WidthNamedUnpackGateway, RefusesBadInputWithItsIdentifierBeforeCreating) {
    using E = typename TestFixture::Element;
    // This is 2^30 - 1, the 1073741823 that the row count message gives. With no columns that many
    // rows must be reported as too few elements, while one row more is reported as too many rows.
    const std::size_t maxRows = tripack::maxPackedRows;
    expectations::expectRefusals(
        TypeParam::unpack, TypeParam::unpackName,
        {
            {"no input", {}, 1, "notEnoughInputs"},
            {"two outputs", {this->packed(1, 1, {1})}, 2, "tooManyOutputs"},
            {"other precision", {testhost::makeArray(TypeParam::otherPrecision, 3, 1)}, 1, "invalidClass"},
            {"int8", {testhost::makeArray(mxINT8_CLASS, 3, 1)}, 1, "invalidClass"},
            {"uint64", {testhost::makeArray(mxUINT64_CLASS, 3, 1)}, 1, "invalidClass"},
            {"logical", {testhost::makeArray(mxLOGICAL_CLASS, 3, 1)}, 1, "invalidClass"},
            {"char", {testhost::makeArray(mxCHAR_CLASS, 3, 1)}, 1, "invalidClass"},
            {"cell", {testhost::makeArray(mxCELL_CLASS, 3, 1)}, 1, "invalidClass"},
            {"struct", {testhost::makeArray(mxSTRUCT_CLASS, 1, 1)}, 1, "invalidClass"},
            {"sparse", {testhost::makeSparse(TypeParam::classId, 3, 1)}, 1, "sparseInput"},
            {"2^30 rows", {testhost::makeShapeOnly(TypeParam::classId, maxRows + 1, 1)}, 1, "tooManyRows"},
            {"rows beyond any index", {testhost::makeShapeOnly(TypeParam::classId, SIZE_MAX, 1)}, 1, "tooManyRows"},
            {"largest row count, no columns",
             {testhost::makeShapeOnly(TypeParam::classId, maxRows, 0)},
             1,
             "tooFewElements"},
            {"1 row, no columns", {testhost::makeArray(TypeParam::classId, 1, 0)}, 1, "tooFewElements"},
            {"5 rows, no columns", {testhost::makeArray(TypeParam::classId, 5, 0)}, 1, "tooFewElements"},
        });
    // Lengths just below a packed length hold too few elements for their order.
    for (const std::size_t length : std::initializer_list<std::size_t>{2, 5, 8, 9, 13, 14, 18, 19, 20, 25, 26, 27}) {
        // These lengths round up to an order they cannot fill. Length 13 is nearer to 15 than to
        // 10, so it reads as order 5 and is two elements short, and a length halfway, such as 8
        // between 6 and 10, also goes up. Length 12 is left out because it reads as order 4.
        const auto values = testdata::distinctValues<E>(static_cast<std::int64_t>(length));
        EXPECT_EQ(expectations::refusalBeforeCreating(TypeParam::unpack, {this->packed(length, 1, values)}),
                  this->id("tooFewElements"))
            << "length " << length;
    }
}

TYPED_TEST(WidthNamedUnpackGateway, FailedCreationIsReportedAndLeavesTheSlotEmpty) {
    // Three elements are a valid order 2 input, so the gateway passes its own checks and the
    // failure comes from the creation.
    EXPECT_EQ(expectations::refusalOfFailedCreation(TypeParam::unpack, this->packed(3, 1, {1, 2, 3})),
              this->id("outOfMemory"));
}

TYPED_TEST(WidthNamedUnpackGateway, MessagesSayWhatWasExpectedAndWhatCameInPlainWords) {
    // The pairs fix the wording: "an int8" against "a uint8", "1 element" and "1 row gives"
    // against "3 elements" and "2 rows give". The last input has 2^31 rows, one more than a signed
    // 32-bit integer holds, and the count must still be printed in full.
    const struct {
        const mxArray* input;
        const char* message;
    } cases[] = {
        {testhost::makeArray(mxINT8_CLASS, 3, 1), "got an int8 array."},
        {testhost::makeArray(mxUINT8_CLASS, 3, 1), "got a uint8 array."},
        {testhost::makeArray(TypeParam::classId, 1, 0),
         "expected at least 1 element (the packed length of order 1, which 1 row gives), got 1-by-0."},
        {testhost::makeArray(TypeParam::classId, 2, 1),
         "expected at least 3 elements (the packed length of order 2, which 2 rows give), got 2-by-1."},
        {testhost::makeShapeOnly(TypeParam::classId, std::size_t{1} << 31, 1),
         "expected at most 1073741823 rows, got 2147483648."},
    };
    for (const auto& c : cases) {
        try {
            testhost::callGateway(TypeParam::unpack, {c.input});
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const testhost::MexError& error) {
            const std::string message = error.what();
            // Only the end of the message is compared, so the int8 and uint8 cases hold for both
            // precisions. The min keeps the subtraction from wrapping when the message is shorter
            // than the expected text; the whole message is then compared and the check fails
            // normally.
            EXPECT_EQ(message.substr(message.size() - std::min(message.size(), std::strlen(c.message))), c.message);
        }
    }
}

}  // namespace
