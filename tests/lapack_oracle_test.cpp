// The kernels against the packed-storage routines of the reference LAPACK,
// called as a library.
#include "kernels/upper_pack_walk.h"
#include "kernels/upper_unpack_walk.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <vector>

using tripack::packedLength;

extern "C" {
void strttp_(const char* uplo, const int* n, const float* a, const int* lda, float* ap,
             int* info);
void dtpttr_(const char* uplo, const int* n, const double* ap, double* a, const int* lda,
             int* info);
}

TEST(LapackOracle, PackMatchesLapackUpperPackedStorage) {
    for (int n = 0; n <= 64; ++n) {
        const std::vector<float> full = testdata::distinctValues<float>(n * n);
        std::vector<float> ours(static_cast<std::size_t>(packedLength(n)));
        std::vector<float> lapack(ours.size() + 1);  // LAPACK may touch ap[0] for n = 0
        tripack::packUpperTriangle(full.data(), ours.data(), n);
        int info = 0;
        const int lda = n > 0 ? n : 1;
        strttp_("U", &n, full.data(), &lda, lapack.data(), &info);
        ASSERT_EQ(info, 0);
        lapack.resize(ours.size());
        ASSERT_EQ(testdata::bitsOf(ours), testdata::bitsOf(lapack)) << "order " << n;
    }
}

TEST(LapackOracle, UnpackGivesLapackUpperTriangleAndItsMirror) {
    for (int n = 0; n <= 64; ++n) {
        const std::vector<double> packed = testdata::distinctValues<double>(packedLength(n));
        std::vector<double> ours(static_cast<std::size_t>(n * n));
        tripack::unpackSymmetric(packed.data(), ours.data(), n);
        std::vector<double> lapack(ours.size() + 1, 0.0);
        int info = 0;
        const int lda = n > 0 ? n : 1;
        dtpttr_("U", &n, packed.data(), lapack.data(), &lda, &info);
        ASSERT_EQ(info, 0);
        for (int column = 0; column < n; ++column) {
            for (int row = 0; row < n; ++row) {
                const double upper = row <= column ? lapack[static_cast<std::size_t>(row + column * n)]
                                                   : lapack[static_cast<std::size_t>(column + row * n)];
                ASSERT_EQ(ours[static_cast<std::size_t>(row + column * n)], upper)
                    << "order " << n << " at " << row << "," << column;
            }
        }
    }
}
