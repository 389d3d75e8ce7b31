// The packing gateway on the test host: its results, its host calls, and its
// refusal of every input it cannot pack safely.
#include "gateway_expectations.h"
#include "test_data.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// In the MEX convention results are stored in plhs and inputs arrive as const arrays in prhs; nlhs
// and nrhs count them.
void tripack32Gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

using testhost::callGateway;

// Resets the host on both sides of each test, so the calls one test records do not count in
// another.
class PackGateway : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }

    // The values are in column-major order, as MATLAB stores them: the first rows entries are
    // column 0.
    static mxArray* singles(std::size_t rows, std::size_t columns, const std::vector<float>& values) {
        return testhost::makeFilled<float>(mxSINGLE_CLASS, rows, columns, values);
    }
    static mxArray* pack(const mxArray* input, int nlhs = 1) {
        return callGateway(tripack32Gateway, {input}, nlhs);
    }
};

TEST_F(PackGateway, ThreeByThreeGivesItsUpperTriangleColumnByColumn) {
    // Element (row, column) holds 10 * row + column.
    const mxArray* input = singles(3, 3, {0, 10, 20, 1, 11, 21, 2, 12, 22});
    const mxArray* output = pack(input);
    EXPECT_EQ(testhost::classOf(output), mxSINGLE_CLASS);
    EXPECT_EQ(testhost::rowsOf(output), 6u);
    EXPECT_EQ(testhost::columnsOf(output), 1u);
    EXPECT_FALSE(testhost::isComplex(output));
    // Column 0 gives 0, column 1 gives 1 and 11, column 2 gives 2, 12 and 22. The values 10, 20
    // and 21 lie below the diagonal and are dropped.
    EXPECT_EQ(testhost::elementsOf<float>(output), (std::vector<float>{0, 1, 11, 2, 12, 22}));
}

TEST_F(PackGateway, ReadsTheInputOnlyAfterCheckingItAndFillsTheOutputAfterStoringIt) {
    const mxArray* input = singles(3, 3, testdata::distinctValues<float>(9));
    const mxArray* output = pack(input);
    // Order 3 packs into 3 * 4 / 2 = 6 elements, so the output is created as a real 6-by-1 single
    // array.
    expectations::expectChecksThenReadCreateFill(input, output, "mxCreateNumericMatrix",
                                                 {6, 1, mxSINGLE_CLASS, mxREAL});
}

TEST_F(PackGateway, EdgeShapes) {
    // The row count sets the order and further columns are ignored: the 2-by-3 case has columns
    // {1, 2}, {3, 4} and {5, 6}, and packs 1 from the first and 3, 4 from the second.
    const struct {
        const char* name;
        std::size_t rows, columns;
        std::vector<float> values;
        std::vector<float> expected;
    } cases[] = {
        {"0-by-0", 0, 0, {}, {}},
        {"0 rows, 5 columns", 0, 5, {}, {}},
        {"1-by-1", 1, 1, {7.5f}, {7.5f}},
        {"row vector packs its first element", 1, 4, {3, 4, 5, 6}, {3}},
        {"wide matrix packs its leading block", 2, 3, {1, 2, 3, 4, 5, 6}, {1, 3, 4}},
        {"below the diagonal is never read", 2, 2, {1, -99, 3, 4}, {1, 3, 4}},
    };
    for (const auto& c : cases) {
        // The table holds plain vectors and each input is made after this reset, so no case
        // carries a host array across it.
        testhost::reset();
        const mxArray* output = pack(singles(c.rows, c.columns, c.values));
        EXPECT_EQ(testhost::classOf(output), mxSINGLE_CLASS) << c.name;
        EXPECT_EQ(testhost::rowsOf(output), c.expected.size()) << c.name;
        // An empty result still has one column: it is 0-by-1, not 0-by-0.
        EXPECT_EQ(testhost::columnsOf(output), 1u) << c.name;
        EXPECT_EQ(testhost::elementsOf<float>(output), c.expected) << c.name;
    }
}

TEST_F(PackGateway, TenByTenGivesFiftyFiveElements) {
    EXPECT_EQ(testhost::rowsOf(pack(singles(10, 10, testdata::distinctValues<float>(100)))), 55u);
}

TEST_F(PackGateway, ComplexInputPacksItsRealPartIntoARealArray) {
    mxArray* input = testhost::makeArray(mxSINGLE_CLASS, 2, 2, true);
    const float real[] = {1, 2, 3, 4};
    // The signs differ from the real part, so an imaginary value in the output could not pass for
    // a real one.
    const float imaginary[] = {-1, -2, -3, -4};
    std::memcpy(testhost::realData(input), real, sizeof real);
    std::memcpy(testhost::imaginaryData(input), imaginary, sizeof imaginary);
    const mxArray* output = pack(input);
    EXPECT_FALSE(testhost::isComplex(output));
    EXPECT_EQ(testhost::elementsOf<float>(output), (std::vector<float>{1, 3, 4}));
}

TEST_F(PackGateway, OutputSlotIsSetWhateverTheOutputCountAndLaterInputsAreIgnored) {
    const mxArray* input = singles(1, 1, {2});
    // A cell array would be refused as the first input, so the call succeeds only if the gateway
    // does not check the second one.
    const mxArray* other = testhost::makeArray(mxCELL_CLASS, 1, 1);
    // With nlhs 0 MATLAB still takes the first output slot, for ans, so the result must be stored
    // there even when no output is asked for.
    const mxArray* output = callGateway(tripack32Gateway, {input, other}, 0);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(testhost::elementsOf<float>(output), std::vector<float>{2});
    // The host's record of calls shows that the extra input was not even queried.
    for (const auto& call : testhost::calls()) EXPECT_NE(call.array, other) << call.function;
}

TEST_F(PackGateway, SpecialValuesKeepTheirBits) {
    auto values = testdata::specialValues<float>();
    // Brings the list to exactly the nine elements of a 3-by-3 matrix; a shorter list would be
    // filled up with zeros.
    values.resize(9);
    const mxArray* output = pack(singles(3, 3, values));
    const auto packed = testdata::bitsOf(testhost::elementsOf<float>(output));
    // Column-major positions of the upper triangle of a 3-by-3 matrix: 0 from column 0, 3 and 4
    // from column 1, 6 to 8 from column 2.
    const std::vector<std::size_t> upper = {0, 3, 4, 6, 7, 8};
    for (std::size_t p = 0; p < upper.size(); ++p) {
        // Compares bits because a NaN is unequal to itself and -0.0 equals 0.0, so comparing
        // values would fail on the one and miss a change in the other.
        EXPECT_EQ(packed[p], testdata::bitsOf(values[upper[p]])) << "packed position " << p;
    }
}

TEST_F(PackGateway, RefusesBadInputWithItsIdentifierBeforeReadingOrCreating) {
    // Some rows also fix which refusal wins. A sparse double is reported as sparse, not as a wrong
    // class. A 4-by-0 matrix is refused although it is empty, while 0 rows with 5 columns are
    // accepted. An order of 1 << 33 would become 0 if cut to 32 bits and pass for an empty matrix,
    // so the limit must be tested at full width.
    const struct {
        const char* name;
        std::vector<const mxArray*> inputs;
        int nlhs;
        const char* identifier;
    } cases[] = {
        {"no input", {}, 1, "tripack32:notEnoughInputs"},
        {"two outputs", {singles(1, 1, {1})}, 2, "tripack32:tooManyOutputs"},
        {"double", {testhost::makeArray(mxDOUBLE_CLASS, 2, 2)}, 1, "tripack32:invalidClass"},
        {"int8", {testhost::makeArray(mxINT8_CLASS, 2, 2)}, 1, "tripack32:invalidClass"},
        {"uint32", {testhost::makeArray(mxUINT32_CLASS, 2, 2)}, 1, "tripack32:invalidClass"},
        {"int64", {testhost::makeArray(mxINT64_CLASS, 2, 2)}, 1, "tripack32:invalidClass"},
        {"logical", {testhost::makeArray(mxLOGICAL_CLASS, 2, 2)}, 1, "tripack32:invalidClass"},
        {"char", {testhost::makeArray(mxCHAR_CLASS, 1, 3)}, 1, "tripack32:invalidClass"},
        {"cell", {testhost::makeArray(mxCELL_CLASS, 1, 1)}, 1, "tripack32:invalidClass"},
        {"struct", {testhost::makeArray(mxSTRUCT_CLASS, 1, 1)}, 1, "tripack32:invalidClass"},
        {"function handle", {testhost::makeArray(mxFUNCTION_CLASS, 1, 1)}, 1,
         "tripack32:invalidClass"},
        {"sparse double", {testhost::makeSparse(mxDOUBLE_CLASS, 3, 3)}, 1, "tripack32:sparseInput"},
        {"sparse single", {testhost::makeSparse(mxSINGLE_CLASS, 3, 3)}, 1, "tripack32:sparseInput"},
        {"tall", {singles(3, 2, testdata::distinctValues<float>(6))}, 1, "tripack32:tooFewColumns"},
        {"column vector", {singles(2, 1, {1, 2})}, 1, "tripack32:tooFewColumns"},
        {"rows but no columns", {testhost::makeArray(mxSINGLE_CLASS, 4, 0)}, 1,
         "tripack32:tooFewColumns"},
        {"largest order, one column short", {testhost::makeShapeOnly(mxSINGLE_CLASS, 46340, 46339)},
         1, "tripack32:tooFewColumns"},
        {"order 46341", {testhost::makeShapeOnly(mxSINGLE_CLASS, 46341, 46341)}, 1,
         "tripack32:orderTooLarge"},
        {"order beyond 32 bits", {testhost::makeShapeOnly(mxSINGLE_CLASS, 1ull << 33, 1ull << 33)},
         1, "tripack32:orderTooLarge"},
    };
    // No reset between these cases, because the arrays in the table were made through the host
    // before the loop began.
    for (const auto& c : cases) {
        EXPECT_EQ(expectations::refusalWithoutReading(tripack32Gateway, c.inputs, c.nlhs),
                  c.identifier)
            << c.name;
    }
}

TEST_F(PackGateway, FailedCreationIsReportedAndLeavesTheSlotEmpty) {
    // The input is one the gateway accepts, so the call gets as far as creating the output.
    EXPECT_EQ(expectations::refusalOfFailedCreation(tripack32Gateway, singles(2, 2, {1, 2, 3, 4})),
              "tripack32:outOfMemory");
}

TEST_F(PackGateway, MessagesSayWhatWasExpectedAndWhatCame) {
    try {
        pack(testhost::makeArray(mxDOUBLE_CLASS, 2, 2));
        // Reached only when the gateway returns normally; without it, a call that raised nothing
        // would let the test pass.
        FAIL() << "no error raised";
    } catch (const testhost::MexError& error) {
        EXPECT_STREQ(error.what(), "expected a single array, got a double array.");
    }
}

}  // namespace
