// The general unpack kernel against Octave-free index arithmetic.
#include "unpack_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(UnpackPages, FillsTheDiagonalOfAStrictTriangle) {
    const std::vector<std::uint16_t> packed{1, 2, 3};
    std::vector<std::uint16_t> full(9);
    const std::uint16_t diagonal = 7;
    tripack::unpackPages(packed.data(), full.data(), 2, 3, 1, {tripack::Triangle::lower, false}, false, &diagonal, 1);
    const std::vector<std::uint16_t> expected{7, 1, 2, 1, 7, 3, 2, 3, 7};
    EXPECT_EQ(full, expected);
}
