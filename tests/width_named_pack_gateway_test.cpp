// The width-named packing gateways, tripack32 and tripack64, on the test
// host: their results, their host calls, and their refusal of every input
// they cannot pack safely.
#include "gateway_expectations.h"
#include "precisions.h"
#include "test_data.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs each gateway test once for every precision in precisions::Both. A test builds column-major
// input with matrix, calls Precision::pack through the test host, and compares the returned array
// with values worked out by hand. packedElements checks class, realness and shape on the way, so
// tests that go through it need only compare elements. Tests about host calls or errors use
// callGateway or the shared expectations directly.
template <typename Precision>
class WidthNamedPackGateway : public expectations::HostTest<Precision> {
protected:
    using Element = typename Precision::Element;

    static mxArray* matrix(std::size_t rows, std::size_t columns, const std::vector<Element>& values) {
        return expectations::HostTest<Precision>::filled(rows, columns, values);
    }
    // length is the row count the output must have, n * (n + 1) / 2 for order n. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value, so the elements are
    // read even after a mismatch.
    static std::vector<Element> packedElements(const mxArray* input, std::size_t length) {
        const mxArray* output = testhost::callGateway(Precision::pack, {input});
        EXPECT_EQ(testhost::classOf(output), Precision::classId);
        EXPECT_FALSE(testhost::isComplex(output));
        EXPECT_EQ(testhost::rowsOf(output), length);
        EXPECT_EQ(testhost::columnsOf(output), 1u);
        return testhost::elementsOf<Element>(output);
    }
    static std::string id(const char* mnemonic) { return precisions::id(Precision::packName, mnemonic); }
};

TYPED_TEST_SUITE(WidthNamedPackGateway, precisions::Both, precisions::Names);

// The input columns are {0, 10, 20}, {1, 11, 21} and {2, 12, 22}. Column c gives its first c + 1
// elements, so 10, 20 and 21 drop out.
TYPED_TEST(WidthNamedPackGateway, ThreeByThreeGivesItsUpperTriangleColumnByColumn) {
    using E = typename TestFixture::Element;
    // Element (row, column) holds 10 * row + column.
    EXPECT_EQ(this->packedElements(this->matrix(3, 3, {0, 10, 20, 1, 11, 21, 2, 12, 22}), 6),
              (std::vector<E>{0, 1, 11, 2, 12, 22}));
}

TYPED_TEST(WidthNamedPackGateway, ReadsTheInputOnlyAfterCheckingItAndFillsTheOutputAfterStoringIt) {
    const mxArray* input = this->matrix(3, 3, testdata::distinctValues<typename TestFixture::Element>(9));
    const mxArray* output = testhost::callGateway(TypeParam::pack, {input});
    // Order 3 packs into 3 * 4 / 2 = 6 rows and 1 column.
    expectations::expectChecksThenReadCreateFill(input, output, {6, 1, TypeParam::classId, mxREAL});
}

TYPED_TEST(WidthNamedPackGateway, EdgeShapes) {
    using E = typename TestFixture::Element;
    // The row count sets the order and further columns are ignored: 2-by-3 packs columns {1, 2}
    // and {3, 4} into {1, 3, 4} and leaves out 5 and 6. The -99 below the diagonal would show in
    // the result if it were packed.
    const struct {
        const char* name;
        std::size_t rows, columns;
        std::vector<E> values;
        std::vector<E> expected;
    } cases[] = {
        {"0-by-0", 0, 0, {}, {}},
        {"0 rows, 5 columns", 0, 5, {}, {}},
        {"1-by-1", 1, 1, {7.5}, {7.5}},
        {"row vector packs its first element", 1, 4, {3, 4, 5, 6}, {3}},
        {"wide matrix packs its leading block", 2, 3, {1, 2, 3, 4, 5, 6}, {1, 3, 4}},
        {"below the diagonal is never read", 2, 2, {1, -99, 3, 4}, {1, 3, 4}},
    };
    for (const auto& c : cases) {
        // The cases share one test body, so the host is reset before each of them.
        testhost::reset();
        EXPECT_EQ(this->packedElements(this->matrix(c.rows, c.columns, c.values), c.expected.size()), c.expected)
            << c.name;
    }
    // The elements are discarded here. Only the helper's class, realness and shape checks count,
    // with 10 * 11 / 2 = 55 rows expected.
    this->packedElements(this->matrix(10, 10, testdata::distinctValues<E>(100)), 55);
}

TYPED_TEST(WidthNamedPackGateway, ComplexInputPacksItsRealPartIntoARealArray) {
    using E = typename TestFixture::Element;
    // The imaginary parts are the negated real parts, so one that reached the output would show as
    // a negative number.
    mxArray* input = testhost::makeArray(TypeParam::classId, 2, 2, true);
    const E real[] = {1, 2, 3, 4};
    const E imaginary[] = {-1, -2, -3, -4};
    std::memcpy(testhost::realData(input), real, sizeof real);
    std::memcpy(testhost::imaginaryData(input), imaginary, sizeof imaginary);
    EXPECT_EQ(this->packedElements(input, 3), (std::vector<E>{1, 3, 4}));
}

TYPED_TEST(WidthNamedPackGateway, OutputSlotIsSetWhateverTheOutputCountAndLaterInputsAreIgnored) {
    using E = typename TestFixture::Element;
    const mxArray* input = this->matrix(1, 1, {2});
    const mxArray* other = testhost::makeArray(mxCELL_CLASS, 1, 1);
    // An output count of 0 is what a call without an assignment passes, and the result must still
    // be stored for it.
    const mxArray* output = testhost::callGateway(TypeParam::pack, {input, other}, 0);
    // This has to be an ASSERT, since the next line reads the elements of the output.
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(testhost::elementsOf<E>(output), std::vector<E>{2});
    // The recorded calls show that the second input is not even asked for its class or size.
    for (const auto& call : testhost::calls()) EXPECT_NE(call.array, other) << call.function;
}

TYPED_TEST(WidthNamedPackGateway, SpecialValuesKeepTheirBits) {
    using E = typename TestFixture::Element;
    auto values = testdata::specialValues<E>();
    // Fits the list to the nine elements of a 3-by-3 matrix. Were it shorter, zeros would fill the
    // end.
    values.resize(9);
    // Bits are compared because == finds a NaN unequal to itself and takes -0 for 0.
    const auto packed = testdata::bitsOf(this->packedElements(this->matrix(3, 3, values), 6));
    // Column-major positions row + 3 * column of the upper triangle, in packed order: (0, 1) is 3,
    // (1, 1) is 4 and (2, 2) is 8.
    const std::vector<std::size_t> upper = {0, 3, 4, 6, 7, 8};
    for (std::size_t p = 0; p < upper.size(); ++p) {
        EXPECT_EQ(packed[p], testdata::bitsOf(values[upper[p]])) << "packed position " << p;
    }
}

TYPED_TEST(WidthNamedPackGateway, RefusesBadInputWithItsIdentifierBeforeCreating) {
    using E = typename TestFixture::Element;
    const mxClassID own = TypeParam::classId;
    // Each entry holds a label, the inputs, the output count and the expected mnemonic. A sparse
    // logical array is wrong in two ways and must be reported as sparse, so sparsity takes
    // precedence over class. The order limit lies between 46340, whose packed length is
    // 1073720970, and 46341, whose packed length is 1073767311.
    expectations::expectRefusals(
        TypeParam::pack, TypeParam::packName,
        {
            {"no input", {}, 1, "notEnoughInputs"},
            {"two outputs", {this->matrix(1, 1, {1})}, 2, "tooManyOutputs"},
            {"other precision", {testhost::makeArray(TypeParam::otherPrecision, 2, 2)}, 1, "invalidClass"},
            {"int8", {testhost::makeArray(mxINT8_CLASS, 2, 2)}, 1, "invalidClass"},
            {"uint32", {testhost::makeArray(mxUINT32_CLASS, 2, 2)}, 1, "invalidClass"},
            {"int64", {testhost::makeArray(mxINT64_CLASS, 2, 2)}, 1, "invalidClass"},
            {"logical", {testhost::makeArray(mxLOGICAL_CLASS, 2, 2)}, 1, "invalidClass"},
            {"char", {testhost::makeArray(mxCHAR_CLASS, 1, 3)}, 1, "invalidClass"},
            {"cell", {testhost::makeArray(mxCELL_CLASS, 1, 1)}, 1, "invalidClass"},
            {"struct", {testhost::makeArray(mxSTRUCT_CLASS, 1, 1)}, 1, "invalidClass"},
            {"function handle", {testhost::makeArray(mxFUNCTION_CLASS, 1, 1)}, 1, "invalidClass"},
            {"sparse of its class", {testhost::makeSparse(own, 3, 3)}, 1, "sparseInput"},
            {"sparse logical", {testhost::makeSparse(mxLOGICAL_CLASS, 3, 3)}, 1, "sparseInput"},
            {"tall", {this->matrix(3, 2, testdata::distinctValues<E>(6))}, 1, "tooFewColumns"},
            {"column vector", {this->matrix(2, 1, {1, 2})}, 1, "tooFewColumns"},
            {"rows but no columns", {testhost::makeArray(own, 4, 0)}, 1, "tooFewColumns"},
            {"largest order, one column short", {testhost::makeShapeOnly(own, 46340, 46339)}, 1, "tooFewColumns"},
            {"order 46341", {testhost::makeShapeOnly(own, 46341, 46341)}, 1, "orderTooLarge"},
            {"order beyond any index", {testhost::makeShapeOnly(own, SIZE_MAX, SIZE_MAX)}, 1, "orderTooLarge"},
        });
}

TYPED_TEST(WidthNamedPackGateway, FailedCreationIsReportedAndLeavesTheSlotEmpty) {
    // The matrix is valid, so the gateway passes its own checks and the failure comes from the
    // creation.
    EXPECT_EQ(expectations::refusalOfFailedCreation(TypeParam::pack, this->matrix(2, 2, {1, 2, 3, 4})),
              this->id("outOfMemory"));
}

TYPED_TEST(WidthNamedPackGateway, MessagesSayWhatWasExpectedAndWhatCame) {
    try {
        testhost::callGateway(TypeParam::pack, {testhost::makeArray(mxINT8_CLASS, 2, 2)});
        // FAIL records the failure and returns without throwing, so a missing error is not taken
        // for a caught one.
        FAIL() << "no error raised";
    } catch (const testhost::MexError& error) {
        // The whole text is compared, and the element size picks the class name: 4 bytes expects
        // "expected a single array, got an int8 array."
        EXPECT_EQ(std::string(error.what()), std::string("expected a ") +
                                                 (sizeof(typename TestFixture::Element) == 4 ? "single" : "double") +
                                                 " array, got an int8 array.");
    }
}

}  // namespace
