// The page walks against the packed-storage routines of the reference
// LAPACK, called as a library, in both of its triangles: upper packed
// storage is the upper layout, lower packed storage the lower one.
#include "kernels/pack_walk.h"
#include "kernels/unpack_walk.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// These are Fortran routines, so every argument goes by pointer, the scalars included, and the
// outcome comes back in info: 0 for success, a negative value naming the argument that was
// refused.
void strttp_(const char* uplo, const int* n, const float* a, const int* lda, float* ap, int* info);
void dtpttr_(const char* uplo, const int* n, const double* ap, double* a, const int* lda, int* info);
}

namespace {

// Pairs LAPACK's letter with the layout that must mean the same triangle. A pair that disagreed
// would compare elements of different triangles.
struct Triangle {
    const char* uplo;
    tripack::Layout layout;
};

const Triangle bothTriangles[] = {{"U", {tripack::Triangle::upper, true}}, {"L", {tripack::Triangle::lower, true}}};

// Widens before multiplying. One of n and n + 1 is even, so the division is exact: 3 gives 6, and
// 0 gives 0.
std::size_t packedLength(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2; }

}  // namespace

TEST(LapackOracle, PackMatchesLapackPackedStorage) {
    for (const Triangle& triangle : bothTriangles) {
        for (int n = 0; n <= 64; ++n) {
            const std::vector<float> full = testdata::distinctValues<float>(n * n);
            std::vector<float> ours(packedLength(n));
            std::vector<float> lapack(ours.size() + 1);  // LAPACK may touch ap[0] for n = 0
            tripack::packPages(full.data(), ours.data(), sizeof(float), static_cast<std::size_t>(n), 1, triangle.layout,
                               1);
            int info = 0;
            // LAPACK wants lda to be at least max(1, n), so order 0 passes 1; a 0 here would come
            // back as a negative info.
            const int lda = n > 0 ? n : 1;
            strttp_(triangle.uplo, &n, full.data(), &lda, lapack.data(), &info);
            ASSERT_EQ(info, 0);
            // Drops the spare element, since vectors of unequal length would not compare equal.
            lapack.resize(ours.size());
            ASSERT_EQ(testdata::bitsOf(ours), testdata::bitsOf(lapack)) << triangle.uplo << ", order " << n;
        }
    }
}

// LAPACK fills the kept triangle; the rest of ours is its mirror.
TEST(LapackOracle, UnpackGivesLapackTriangleAndItsMirror) {
    for (const Triangle& triangle : bothTriangles) {
        for (int n = 0; n <= 64; ++n) {
            const std::vector<double> packed =
                testdata::distinctValues<double>(static_cast<std::int64_t>(packedLength(n)));
            std::vector<double> ours(static_cast<std::size_t>(n * n));
            tripack::unpackPages(packed.data(), ours.data(), sizeof(double), static_cast<std::size_t>(n), 1,
                                 triangle.layout, false, nullptr, 1);
            // The zeros stay in the triangle dtpttr_ leaves alone; the checks below read only the
            // kept one.
            std::vector<double> lapack(ours.size() + 1, 0.0);
            int info = 0;
            const int lda = n > 0 ? n : 1;
            dtpttr_(triangle.uplo, &n, packed.data(), lapack.data(), &lda, &info);
            ASSERT_EQ(info, 0);
            const bool upper = triangle.layout.triangle == tripack::Triangle::upper;
            for (int column = 0; column < n; ++column) {
                for (int row = 0; row < n; ++row) {
                    const bool kept = upper ? row <= column : row >= column;
                    // Both arrays are column-major with n rows to a column. In the upper case with
                    // n = 3, row 2 of column 1 is not kept, so ours[5] is held against its mirror,
                    // lapack[7].
                    const double expected = kept ? lapack[static_cast<std::size_t>(row + column * n)]
                                                 : lapack[static_cast<std::size_t>(column + row * n)];
                    ASSERT_EQ(ours[static_cast<std::size_t>(row + column * n)], expected)
                        << triangle.uplo << ", order " << n << " at " << row << "," << column;
                }
            }
        }
    }
}
