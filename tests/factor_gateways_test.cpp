// The gateways of trichol, trisolve, trilogdet and triinv on the test host,
// linked with the system's LAPACK: complex parts kept apart, both outputs
// of trichol, refusals before anything is created, and the limits of
// LAPACK's integer refused without allocating.
#include "gateway/factor_logic.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

// Calls four gateway entry points through the simulated host and checks their numeric results,
// error identifiers and logged host calls. A small Hermitian matrix is defined by formula, packed
// into separate real and imaginary parts, factored and solved, and the results are multiplied back
// against the same formula rather than against stored answers. Refusal and size-limit cases
// compare identifiers, with an empty string meaning that the call was accepted. The host's state
// is shared between tests, so the fixture resets it around each one; the thread-count test changes
// the process environment instead and restores it itself.
void tricholGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void trisolveGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void trilogdetGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void triinvGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

using Complex = std::complex<double>;

class FactorGateways : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

constexpr std::size_t order = 5;
// Packed length of one triangle with its diagonal: 5 * 6 / 2 = 15.
constexpr std::size_t length = order * (order + 1) / 2;

// A Hermitian positive definite matrix: diagonally dominant.
Complex upperElement(std::size_t row, std::size_t column) {
    if (row == column) return Complex(10.0 + static_cast<double>(row), 0.0);
    // Needs row <= column, because the unsigned difference would wrap otherwise. For (1, 3) this
    // gives 1.2 + 0.6i.
    return Complex(0.5 + 0.1 * static_cast<double>(row + 2 * column), 0.3 * static_cast<double>(column - row));
}
// Swapping the indices below the diagonal keeps upperElement's precondition, and the conjugate
// makes the matrix Hermitian: element(3, 1) is 1.2 - 0.6i.
Complex element(std::size_t row, std::size_t column) {
    return row <= column ? upperElement(row, column) : std::conj(upperElement(column, row));
}

// Its upper triangle, packed, as two parts.
mxArray* packedComplex() {
    mxArray* packed = testhost::makeArray(mxDOUBLE_CLASS, length, 1, true);
    auto* real = static_cast<double*>(testhost::realData(packed));
    auto* imaginary = static_cast<double*>(testhost::imaginaryData(packed));
    for (std::size_t column = 0; column < order; ++column) {
        for (std::size_t row = 0; row <= column; ++row) {
            // A default Layout selects the upper triangle, which is why the loop stops at row ==
            // column.
            const std::size_t at = tripack::storedPosition(row, column, order, tripack::Layout{});
            real[at] = element(row, column).real();
            imaginary[at] = element(row, column).imag();
        }
    }
    return packed;
}

// `k` is a zero-based linear index, and the array must be complex double, since both parts are
// read.
Complex partsAt(const mxArray* array, std::size_t k) {
    return {static_cast<const double*>(testhost::realData(array))[k],
            static_cast<const double*>(testhost::imaginaryData(array))[k]};
}

bool createdAnything() {
    for (const testhost::Call& call : testhost::calls()) {
        // rfind with start 0 can match only at the beginning, so this is a prefix test that covers
        // the whole mxCreate family.
        if (call.function.rfind("mxCreate", 0) == 0) return true;
    }
    return false;
}

TEST_F(FactorGateways, ComplexPartsFactorAndSolve) {
    const mxArray* packed = packedComplex();
    const std::vector<mxArray*> outputs = testhost::callGatewayOutputs(tricholGateway, {packed}, 2);
    const mxArray* factor = outputs[0];
    ASSERT_TRUE(testhost::isComplex(factor));
    EXPECT_EQ(static_cast<const double*>(testhost::realData(outputs[1]))[0], 0.0);
    // R'R = A, element by element.
    for (std::size_t column = 0; column < order; ++column) {
        for (std::size_t row = 0; row <= column; ++row) {
            Complex sum = 0;
            // R is upper triangular, so its entries below the diagonal are zero and the sum can
            // stop at k = row, the smaller of the two indices.
            for (std::size_t k = 0; k <= row; ++k) {
                const tripack::Layout upper{};
                // The left factor is conjugated because a complex Hermitian matrix factors as the
                // conjugate transpose of R times R; a plain transpose would give other values.
                sum += std::conj(partsAt(factor, tripack::storedPosition(k, row, order, upper))) *
                       partsAt(factor, tripack::storedPosition(k, column, order, upper));
            }
            EXPECT_LT(std::abs(sum - element(row, column)), 1e-12) << row << "," << column;
        }
    }
    // A X = B for a complex B, from the matrix and from its factor.
    mxArray* b = testhost::makeArray(mxDOUBLE_CLASS, order, 2, true);
    for (std::size_t k = 0; k < 2 * order; ++k) {
        static_cast<double*>(testhost::realData(b))[k] = static_cast<double>(k);
        static_cast<double*>(testhost::imaginaryData(b))[k] = 1.0 - static_cast<double>(k);
    }
    // The same packed input is used again after factoring, so a gateway that overwrote its
    // argument would fail the residual check below.
    const mxArray* x = testhost::callGateway(trisolveGateway, {packed, b});
    const mxArray* fromFactor = testhost::callGateway(trisolveGateway, {factor, b, testhost::makeText("chol")});
    for (std::size_t column = 0; column < 2; ++column) {
        for (std::size_t row = 0; row < order; ++row) {
            Complex sum = 0;
            for (std::size_t k = 0; k < order; ++k) sum += element(row, k) * partsAt(x, k + column * order);
            EXPECT_LT(std::abs(sum - partsAt(b, row + column * order)), 1e-12);
            // Compared exactly, without a tolerance: solving from the matrix and from its factor
            // must give identical bits.
            EXPECT_EQ(partsAt(fromFactor, row + column * order), partsAt(x, row + column * order));
        }
    }
}

TEST_F(FactorGateways, OnePageRefusedBeforeAnythingIsCreated) {
    // Three packed elements make order 2, here [1 2; 2 1], whose determinant 1 - 4 = -3 rules out
    // positive definiteness.
    mxArray* indefinite = testhost::makeFilled<double>(mxDOUBLE_CLASS, 3, 1, {1.0, 2.0, 1.0});
    mxArray* notFinite = testhost::makeFilled<double>(mxDOUBLE_CLASS, 3, 1, {1.0, NAN, 1.0});
    mxArray* b = testhost::makeFilled<double>(mxDOUBLE_CLASS, 2, 1, {1.0, 1.0});
    struct Case {
        testhost::Gateway gateway;
        std::vector<const mxArray*> inputs;
        std::string identifier;
    };
    const Case cases[] = {{tricholGateway, {indefinite}, "trichol:notPositiveDefinite"},
                          {tricholGateway, {notFinite}, "trichol:notFinite"},
                          {trisolveGateway, {indefinite, b}, "trisolve:notPositiveDefinite"},
                          {trilogdetGateway, {notFinite}, "trilogdet:notFinite"},
                          {triinvGateway, {indefinite}, "triinv:notPositiveDefinite"}};
    for (const Case& refused : cases) {
        EXPECT_EQ(testhost::errorIdOf(refused.gateway, refused.inputs), refused.identifier);
        EXPECT_FALSE(createdAnything()) << refused.identifier;
    }
}

TEST_F(FactorGateways, LapackIntegerLimitsRefusedWithoutAllocating) {
    // The limits below hold for a 32-bit integer only, so a wider one stops the test here.
    ASSERT_EQ(sizeof(tripack::lapack::Int), 4u);
    // 65535 * 65536 / 2 = 2147450880 fits below 2^31, while order 65536 would need 2147516416
    // elements.
    EXPECT_EQ(tripack::largestLapackOrder(), 65535u);
    // The std::size_t operand keeps the product out of int arithmetic, where 65535 * 65536 would
    // overflow before the division.
    const std::size_t largest = std::size_t{65535} * 65536 / 2;
    const std::size_t above = std::size_t{65536} * 65537 / 2;
    for (const testhost::Gateway gateway : {tricholGateway, trilogdetGateway, triinvGateway}) {
        const std::string identifier =
            testhost::errorIdOf(gateway, {testhost::makeShapeOnly(mxDOUBLE_CLASS, above, 1)});
        // The part before the colon differs by gateway, so only the rest is compared. If the call
        // were accepted, the empty identifier would make substr throw, which also fails the test.
        EXPECT_EQ(identifier.substr(identifier.find(':')), ":tooLarge");
        // No pages of the largest order: nothing to read, an empty result.
        EXPECT_EQ(testhost::errorIdOf(gateway, {testhost::makeShapeOnly(mxDOUBLE_CLASS, largest, 0)}), "");
    }
    const mxArray* packed = testhost::makeFilled<double>(mxDOUBLE_CLASS, 3, 1, {1.0, 0.0, 1.0});
    // The most columns whose elements the integer counts, of no pages.
    const std::size_t most = ((std::size_t{1} << 31) - 1) / 2;
    // With two rows, `most` = 1073741823 columns give 2147483646 elements, just within the
    // integer; one more column gives 2147483648, one past its maximum.
    EXPECT_EQ(
        testhost::errorIdOf(trisolveGateway, {packed, testhost::makeShapeOnlyOfShape(mxDOUBLE_CLASS, {2, most, 0})}),
        "");
    EXPECT_EQ(testhost::errorIdOf(trisolveGateway,
                                  {packed, testhost::makeShapeOnlyOfShape(mxDOUBLE_CLASS, {2, most + 1, 0})}),
              "trisolve:tooLarge");
}

// The conversions to and from RFP take the threads TRIPACK_NUM_THREADS names
// from rfpThreadedBytes on, whatever a fill's threshold, and one below it.
TEST(FactorThreads, ConversionsTakeThreadsFromTheirOwnSize) {
    constexpr std::size_t threadedCount = tripack::rfpThreadedBytes / sizeof(float);
    setenv("TRIPACK_NUM_THREADS", "3", 1);
    EXPECT_EQ(tripack::conversionThreads<float>(threadedCount), 3u);
    EXPECT_EQ(tripack::conversionThreads<float>(threadedCount - 1), 1u);
    // A complex double takes 16 bytes, four times a float, so a quarter of the count reaches the
    // same size: the threshold goes by bytes, not elements.
    EXPECT_EQ(tripack::conversionThreads<std::complex<double>>(threadedCount / 4), 3u);
    // The variable belongs to the whole process and would reach later tests. The checks above are
    // EXPECT, not ASSERT, so a failed one still gets here.
    unsetenv("TRIPACK_NUM_THREADS");
}

}  // namespace
