// trimtimes's gateway on the test host, whose complex arrays come as
// separate parts: products of every class pair against a plain sum in long
// double, both routes (the project's own product and panels), the route
// through RFP for every kind, triangle and small order, and the refusals of
// sizes past the BLAS's integer, before anything is read or created.
#include "gateway/packed_product.h"
#include "gateway_expectations.h"
#include "lapack/block_product.h"
#include "lapack/panel_product.h"
#include "product_oracle.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Calls the gateway through the test host with arrays made there, and the panel and block products
// directly, and compares the results with sums taken element by element or with a one-thread run.
// Inputs come from sines and cosines, so each run sees the same values. The gateway test covers
// classes, complexity and result shape; the direct tests cover thread counts, layouts and a
// diagonal given as a separate value. The last test uses arrays with a shape but no data, to show
// that oversized requests stop early.
void trimtimesGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

// The test host is shared by the tests, so it is reset before and after each one and nothing made
// in one reaches the next.
class PackedProductGateway : public ::testing::Test {
protected:
    void SetUp() override { testhost::reset(); }
    void TearDown() override { testhost::reset(); }
};

using Wide = std::complex<long double>;

// Element k of an array's parts, whatever its class.
Wide valueAt(const mxArray* array, std::size_t k) {
    const bool single = testhost::classOf(array) == mxSINGLE_CLASS;
    const auto part = [single, k](const void* data) -> long double {
        // A real array has no imaginary part; reading it as zero lets real and complex operands go
        // through the same sum.
        if (data == nullptr) return 0;
        return single ? static_cast<const float*>(data)[k] : static_cast<const double*>(data)[k];
    };
    return {part(testhost::realData(array)), part(testhost::imaginaryData(array))};
}

void fill(mxArray* array, std::size_t count, double seed) {
    const bool single = testhost::classOf(array) == mxSINGLE_CLASS;
    // The real part is filled first and the seed then moves on by 1, so the imaginary part gets
    // different values. A real array's missing part is skipped. All values lie between -1 and 1,
    // which suits the absolute tolerances used later.
    for (void* data : {testhost::realData(array), testhost::imaginaryData(array)}) {
        if (data == nullptr) continue;
        for (std::size_t k = 0; k < count; ++k) {
            const double value = std::sin(seed + 0.7 * static_cast<double>(k));
            if (single) {
                static_cast<float*>(data)[k] = static_cast<float>(value);
            } else {
                static_cast<double*>(data)[k] = value;
            }
        }
        seed += 1.0;
    }
}

// A(i, j) of the upper packed matrix of order n, or its mirror.
Wide upperElement(const mxArray* packed, std::size_t i, std::size_t j, bool hermitian) {
    // Column j starts at j * (j + 1) / 2, so (1, 2) is at 3 + 1 = 4. (2, 1) reads the same
    // element, conjugated if hermitian. A diagonal element comes back as stored, imaginary part
    // included.
    if (i <= j) return valueAt(packed, j * (j + 1) / 2 + i);
    const Wide mirror = valueAt(packed, i * (i + 1) / 2 + j);
    return hermitian ? std::conj(mirror) : mirror;
}

TEST_F(PackedProductGateway, EveryClassPairOnBothRoutesMatchesAPlainSum) {
    const std::size_t n = 6;
    for (const mxClassID packedClass : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        for (const mxClassID fullClass : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
            for (const bool packedComplex : {false, true}) {
                for (const bool fullComplex : {false, true}) {
                    for (const std::size_t m : {1, 2, 9}) {
                        for (const bool hermitian : {false, true}) {
                            mxArray* v = testhost::makeArray(packedClass, n * (n + 1) / 2, 1, packedComplex);
                            mxArray* x = testhost::makeArray(fullClass, n, m, fullComplex);
                            fill(v, n * (n + 1) / 2, 0.3);
                            fill(x, n * m, 1.9);
                            std::vector<const mxArray*> inputs{v, x};
                            // The text argument is passed only for the Hermitian product; without
                            // it the mirrored elements are taken unconjugated.
                            if (hermitian) inputs.push_back(testhost::makeText("hermitian"));
                            const mxArray* y = testhost::callGateway(trimtimesGateway, inputs);
                            // One single operand is enough to make the result single, even when
                            // the other is double. The tolerance follows the result's class.
                            const bool single = packedClass == mxSINGLE_CLASS || fullClass == mxSINGLE_CLASS;
                            ASSERT_EQ(testhost::classOf(y), single ? mxSINGLE_CLASS : mxDOUBLE_CLASS);
                            ASSERT_EQ(testhost::isComplex(y), packedComplex || fullComplex);
                            ASSERT_EQ(testhost::dimensionsOf(y), (std::vector<std::size_t>{n, m}));
                            const long double tolerance = single ? 1e-5L : 1e-13L;
                            for (std::size_t c = 0; c < m; ++c) {
                                for (std::size_t i = 0; i < n; ++i) {
                                    Wide sum = 0;
                                    for (std::size_t j = 0; j < n; ++j) {
                                        Wide a = upperElement(v, i, j, hermitian && packedComplex);
                                        // The diagonal of a Hermitian matrix is real, but fill
                                        // gives complex diagonals an imaginary part. Dropping it
                                        // here requires the gateway to ignore it too.
                                        if (i == j && hermitian) a = a.real();
                                        sum += a * valueAt(x, c * n + j);
                                    }
                                    EXPECT_LE(std::abs(valueAt(y, c * n + i) - sum), tolerance)
                                        << "m=" << m << " hermitian=" << hermitian << " at " << i;
                                }
                            }
                            // The arrays of this combination are finished with only now, after the
                            // last read of y; v, x and y must not be used past this point.
                            testhost::reset();
                        }
                    }
                }
            }
        }
    }
}

// A team of threads copies the same panels (and blocks) one thread copies:
// the products agree bit for bit, in every layout.
TEST_F(PackedProductGateway, PanelsCopiedByATeamGiveTheSameProduct) {
    const std::size_t n = 300;
    const std::size_t m = 3;
    std::vector<double> packed(n * (n + 1) / 2);
    std::vector<double> x(n * m);
    for (std::size_t k = 0; k < packed.size(); ++k) packed[k] = std::sin(0.37 * static_cast<double>(k));
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = std::cos(0.11 * static_cast<double>(k));
    const tripack::OperandParts parts{packed.data(), nullptr, false, true};
    for (const tripack::Triangle triangle : {tripack::Triangle::upper, tripack::Triangle::lower}) {
        const tripack::lapack::ProductForm form{n, {triangle, true}, true};
        std::vector<double> panel(n * 64), alone(n * m), team(n * m);
        tripack::lapack::panelTimes<double>(form, parts, 0.0, 64, 1, x.data(), m, alone.data(), panel.data());
        tripack::lapack::panelTimes<double>(form, parts, 0.0, 64, 4, x.data(), m, team.data(), panel.data());
        EXPECT_EQ(alone, team);
        // The whole triangle in one block, and strips of a room of 3000 elements.
        for (const std::size_t room : {tripack::productBlockRoom(sizeof(double)), std::size_t{3000}}) {
            const tripack::ProductBlocks blocks = tripack::productBlocksOf(n, triangle, room);
            std::vector<double> storage(blocks.largest);
            tripack::lapack::blocksTimes<double>(form, blocks, parts, 0.0, 1, x.data(), m, alone.data(),
                                                 storage.data());
            tripack::lapack::blocksTimes<double>(form, blocks, parts, 0.0, 4, x.data(), m, team.data(), storage.data());
            EXPECT_EQ(alone, team) << "room " << room << ", " << blocks.steps << " steps";
        }
    }
}

// The packed matrix copied block by block (one thread) and multiplied there
// by the BLAS: every element type, layout, odd and even orders and both
// complex kinds, against a plain sum in long double.
template <typename T>
void checkBlocksRoute() {
    using Part = typename tripack::PartOf<T>::type;
    const bool complex = tripack::isComplexElement<T>;
    const long double tolerance = 32 * std::numeric_limits<Part>::epsilon();
    const std::size_t m = 3;
    for (const tripack::Triangle triangle : {tripack::Triangle::upper, tripack::Triangle::lower}) {
        for (const bool hermitian : {false, true}) {
            if (hermitian && !complex) continue;
            for (const std::size_t n : {1, 2, 3, 4, 5, 8, 9, 16, 33, 70}) {
                const std::size_t length = n * (n + 1) / 2;
                std::vector<T> packed(length), x(n * m), y(n * m, T(-99));
                for (std::size_t k = 0; k < length; ++k) {
                    const auto seed = static_cast<double>(k);
                    packed[k] = T(static_cast<Part>(std::sin(0.3 + 0.7 * seed)));
                    if constexpr (tripack::isComplexElement<T>) packed[k] += T(0, static_cast<Part>(std::cos(seed)));
                }
                for (std::size_t k = 0; k < x.size(); ++k) {
                    x[k] = T(static_cast<Part>(std::cos(1.9 * static_cast<double>(k))));
                }
                // Without the diagonal: the packed vector's off-diagonal elements, and 2.5 on the diagonal.
                std::vector<T> offDiagonal;
                for (std::size_t j = 0; j < n; ++j) {
                    packed[tripack::storedPosition(j, j, n, {triangle, true})] = T(2.5);
                    for (std::size_t i = 0; i < n; ++i) {
                        const bool stored = triangle == tripack::Triangle::upper ? i < j : i > j;
                        if (stored) offDiagonal.push_back(packed[tripack::storedPosition(i, j, n, {triangle, true})]);
                    }
                }
                for (const bool diagonal : {true, false}) {
                    const T* source = diagonal ? packed.data() : offDiagonal.data();
                    const tripack::OperandParts parts{source, nullptr, complex, sizeof(Part) == sizeof(double)};
                    const tripack::lapack::ProductForm form{n, {triangle, diagonal}, hermitian || !complex};
                    // One block, blocks halved into strips, and strips of single columns.
                    for (const std::size_t room :
                         {tripack::productBlockRoom(sizeof(T)), std::size_t{50}, std::size_t{1}}) {
                        const tripack::ProductBlocks blocks = tripack::productBlocksOf(n, triangle, room);
                        std::vector<T> storage(blocks.largest, T(-77));
                        tripack::lapack::blocksTimes<T>(form, blocks, parts, T(2.5), 1, x.data(), m, y.data(),
                                                        storage.data());
                        expectPlainProduct(packed, n, triangle, hermitian, x, m, y, tolerance,
                                           "n=" + std::to_string(n) + " diagonal=" + std::to_string(diagonal) +
                                               " room=" + std::to_string(room));
                    }
                }
            }
        }
    }
}

TEST_F(PackedProductGateway, BlocksRouteOfEveryKindMatchesAPlainSum) {
    checkBlocksRoute<float>();
    checkBlocksRoute<double>();
    checkBlocksRoute<std::complex<float>>();
    checkBlocksRoute<std::complex<double>>();
}

// Orders and columns past the BLAS's 32-bit integer, on arrays that hold no
// data: refused before anything is read or created.
TEST_F(PackedProductGateway, SizesPastTheBlasIntegerAreRefusedUnread) {
    const std::size_t largest = 65535;  // T(65535) = 2147450880 fits; T(65536) does not
    // The first case fails on the packed length, 65536 * 65537 / 2 = 2147516416. The other two
    // have packed lengths that fit, 2147450880 and 800020000, and fail on order times columns.
    const struct {
        std::size_t order;
        std::size_t columns;
    } cases[] = {
        {largest + 1, 1},
        {largest, 32769},  // 65535 * 32769 > 2^31 - 1
        {40000, 53688},    // 2147520000 elements
    };
    for (const auto& c : cases) {
        // Only the dimensions exist, so the gateway has to decide from them alone. The product is
        // formed in size_t because order * (order + 1) already passes 32 bits before the halving.
        const mxArray* v = testhost::makeShapeOnly(mxDOUBLE_CLASS, c.order * (c.order + 1) / 2, 1);
        const mxArray* x = testhost::makeShapeOnly(mxSINGLE_CLASS, c.order, c.columns);
        EXPECT_EQ(expectations::refusalBeforeCreating(trimtimesGateway, {v, x}), "trimtimes:tooLarge")
            << c.order << "-by-" << c.columns;
    }
}

}  // namespace
