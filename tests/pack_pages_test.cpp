// The general pack kernel against Octave-free index arithmetic.
#include "pack_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PackPages, KeepsTheLowerTriangleOfEachPage) {
    const std::size_t order = 3;
    std::vector<std::uint32_t> full(order * order * 2);
    for (std::size_t k = 0; k < full.size(); ++k) full[k] = static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> packed(6 * 2);
    tripack::packPages(full.data(), packed.data(), 4, order, 2, {tripack::Triangle::lower, true}, 1);
    const std::vector<std::uint32_t> expected{0, 1, 2, 4, 5, 8, 9, 10, 11, 13, 14, 17};
    EXPECT_EQ(packed, expected);
}
