// The general pack kernel against Octave-free index arithmetic.
#include "kernels/pack_walk.h"
#include "pack_paths.h"
#include "reused_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using tripack::Layout;
using tripack::Triangle;

// Fills square pages with elements whose bits depend on their index, packs them with the kernel
// and compares whole output buffers with bytes placed by closed-form index formulas. writeElement
// feeds pagesOfElements, expectedPacked picks the kept elements out of that input, and
// checkPlacementsAndThreads surrounds both buffers with guard bytes and compares everything,
// guards included. The same check serves the walk packPages chooses and each forced streamed walk.
// Two further tests go below that level: one runs a single share's walk over each possible range
// of a small output, the other checks only the arithmetic that splits an output between threads.
constexpr Layout everyLayout[] = {
    {Triangle::upper, true}, {Triangle::upper, false}, {Triangle::lower, true}, {Triangle::lower, false}};
constexpr std::size_t everyWidth[] = {1, 2, 4, 8, 16};

std::string describe(Layout layout) {
    return std::string(layout.triangle == Triangle::upper ? "upper" : "lower") +
           (layout.diagonal ? "" : " without the diagonal");
}

// The packed position of a kept (row, column), or -1 for an element the
// layout leaves out, from the closed forms of each layout.
long long expectedPosition(long long row, long long column, long long order, Layout layout) {
    if (layout.triangle == Triangle::upper) {
        // Column c of the upper triangle follows 1 + 2 + ... + c elements, hence c * (c + 1) / 2.
        // Row 1, column 2 lands at 1 + 3 = 4; without the diagonal the earlier columns are each
        // one shorter and it lands at 1 + 1 = 2.
        if (layout.diagonal) return row <= column ? row + column * (column + 1) / 2 : -1;
        return row < column ? row + column * (column - 1) / 2 : -1;
    }
    // Earlier columns hold order, order - 1, ... elements, so the start of a column is column *
    // order less the triangle already cut off. In order 3, row 2 of column 1 is at 1 + 3 - 0 = 4.
    if (layout.diagonal) return row >= column ? row - column + column * order - column * (column - 1) / 2 : -1;
    // Each column starts one row below the diagonal and is one shorter, hence both subtractions of
    // 1. In order 3, row 2 of column 1 is at 0 + 2 - 0 = 2.
    return row > column ? row - column - 1 + column * (order - 1) - column * (column - 1) / 2 : -1;
}

long long expectedLength(long long order, Layout layout) {
    // Leaving out the diagonal keeps as many elements as a full triangle of the next smaller
    // order: order 5 gives 15 with it and 10 without. Order 0 gives -1 here, which is why the
    // arithmetic is signed.
    const long long kept = layout.diagonal ? order : order - 1;
    return kept > 0 ? kept * (kept + 1) / 2 : 0;
}

// Scrambles an index into 64 bits. Each step can be undone modulo 2^64 (both multipliers are odd),
// so different indices give different results; elements narrower than 8 bytes keep only part of
// them and can repeat.
std::uint64_t mixed(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

// Distinct bits for each element; every other one a signalling NaN of its
// width (of both halves for 16 bytes, a complex double), which any floating-
// point move on the way would quieten.
void writeElement(unsigned char* element, std::size_t width, std::uint64_t index) {
    const std::uint64_t low = mixed(index);
    const std::uint64_t high = mixed(index ^ 0x5555555555555555u);
    // Odd indices take scrambled bits. So does the one-byte width at each index, as it has no
    // floating-point format to build a NaN in.
    if (index % 2 == 1 || width == 1) {
        std::memcpy(element, &low, width < 8 ? width : 8);
        if (width == 16) std::memcpy(element + 8, &high, 8);
        return;
    }
    const std::uint64_t payload = index / 2;
    if (width == 2) {
        // A signalling NaN has all exponent bits set, the top fraction bit clear and a fraction
        // other than zero. The remainder plus 1 stays within 1 to 0x1FF, below the quiet bit
        // 0x200, and avoids 0, which would be infinity. Index 0 gives 0x7C01.
        const auto bits = static_cast<std::uint16_t>(0x7C00u | (payload % 0x1FFu + 1));
        std::memcpy(element, &bits, 2);
    } else if (width == 4) {
        const auto bits = static_cast<std::uint32_t>(0x7F800000u | (payload % 0x3FFFFFu + 1));
        std::memcpy(element, &bits, 4);
    } else {
        // The top fraction bit of a double marks a quiet NaN. Taking remainders by quietBit - 1
        // and adding 1 keeps both fractions below it and above zero.
        const std::uint64_t quietBit = std::uint64_t{1} << 51;
        const std::uint64_t bits = 0x7FF0000000000000u | (payload % (quietBit - 1) + 1);
        std::memcpy(element, &bits, 8);
        if (width == 16) {
            // The sign bit is set here and clear in the real half, so the two halves differ and an
            // exchange of them would show.
            const std::uint64_t imaginary = 0xFFF0000000000000u | (high % (quietBit - 1) + 1);
            std::memcpy(element + 8, &imaginary, 8);
        }
    }
}

// Buffers that start `offset` elements into a 64-byte line, with guard bytes
// on either side that the kernel must leave alone; their storage is reused
// from buffer to buffer.
constexpr std::size_t guardBytes = 64;
constexpr unsigned char guardValue = 0xA5;

// start is an offset into storage, not a pointer; data() adds it on each call. The bytes before
// start and after the payload are guards.
struct PlacedBuffer {
    testdata::ReusedVector<unsigned char> storage;
    std::size_t start = 0;
    unsigned char* data() { return storage.data() + start; }
};

PlacedBuffer placedBuffer(std::size_t bytes, std::size_t offsetBytes) {
    PlacedBuffer buffer;
    // The extra 192 bytes cover 64 of leading guard, up to 63 to reach a line and up to 63 of
    // offset. That leaves at least 2 guard bytes at the end, provided offsetBytes is below 64.
    buffer.storage.resize(bytes + 3 * guardBytes);
    std::memset(buffer.storage.data(), guardValue, buffer.storage.size());
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.storage.data());
    // The outer remainder turns a padding of 64 into 0 when the storage is already aligned. With
    // address % 64 = 16 and an offset of 10, start is 64 + 48 + 10 = 122, which lies 10 bytes into
    // a line.
    buffer.start = guardBytes + (64 - address % 64) % 64 + offsetBytes;
    return buffer;
}

struct Case {
    std::size_t width;
    Layout layout;
    std::size_t order;
    std::size_t pages;
};

std::string describe(const Case& c) {
    return describe(c.layout) + ", width " + std::to_string(c.width) + ", order " + std::to_string(c.order) + ", " +
           std::to_string(c.pages) + " pages";
}

std::vector<unsigned char> pagesOfElements(const Case& c) {
    std::vector<unsigned char> full(c.order * c.order * c.pages * c.width);
    // The index runs on across pages instead of restarting, so the same place in two pages gets
    // different indices and a mix-up of pages can show.
    for (std::size_t index = 0; index < c.order * c.order * c.pages; ++index) {
        writeElement(full.data() + index * c.width, c.width, index);
    }
    return full;
}

std::vector<unsigned char> expectedPacked(const Case& c, const std::vector<unsigned char>& full) {
    const auto order = static_cast<long long>(c.order);
    const auto length = static_cast<std::size_t>(expectedLength(order, c.layout));
    std::vector<unsigned char> packed(length * c.pages * c.width);
    for (std::size_t page = 0; page < c.pages; ++page) {
        for (long long column = 0; column < order; ++column) {
            for (long long row = 0; row < order; ++row) {
                const long long position = expectedPosition(row, column, order, c.layout);
                if (position < 0) continue;
                // Pages are length elements apart in the packed array and order * order apart in
                // the full one. For order 5, upper with the diagonal, page 1, row 1, column 2,
                // element 25 + 10 + 1 = 36 goes to 15 + 4 = 19.
                std::memcpy(
                    packed.data() + (page * length + static_cast<std::size_t>(position)) * c.width,
                    full.data() + (page * c.order * c.order + static_cast<std::size_t>(column * order + row)) * c.width,
                    c.width);
            }
        }
    }
    return packed;
}

// Runs one way of packing on 1, 3 and 7 threads, each with input and output
// at a few places in a 64-byte line, against the expected bytes and
// untouched guards.
template <typename Pack>
void checkPlacementsAndThreads(const Case& c, const Pack& pack) {
    const std::vector<unsigned char> full = pagesOfElements(c);
    const std::vector<unsigned char> expected = expectedPacked(c, full);
    struct Run {
        unsigned threads;
        std::size_t inputOffset;  // in elements
        std::size_t outputOffset;
    };
    const Run runs[] = {{1, 0, 0}, {1, 5, 2}, {3, 1, 3}, {7, 0, 0}, {7, 5, 2}};
    for (const Run& run : runs) {
        // The remainder keeps the offset below one line, as placedBuffer needs: 5 elements of 16
        // bytes are 80 bytes and become 16.
        PlacedBuffer input = placedBuffer(full.size(), run.inputOffset * c.width % 64);
        // An empty vector may return a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (!full.empty()) std::memcpy(input.data(), full.data(), full.size());
        PlacedBuffer output = placedBuffer(expected.size(), run.outputOffset * c.width % 64);
        pack(input.data(), output.data(), run.threads);
        testdata::ReusedVector<unsigned char> wanted(output.storage.size());
        std::memset(wanted.data(), guardValue, wanted.size());
        if (!expected.empty()) std::memcpy(wanted.data() + output.start, expected.data(), expected.size());
        // The comparison covers the whole storage, so a write before or after the packed elements
        // fails as well as a wrong element. A failed assertion returns from this function only;
        // the caller's loop goes on to its next case.
        ASSERT_TRUE(output.storage == wanted) << describe(c) << ", " << run.threads << " threads, offsets "
                                              << run.inputOffset << " and " << run.outputOffset;
    }
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (const std::size_t width : everyWidth) {
        for (const Layout layout : everyLayout) {
            // Order 0, and order 1 without the diagonal, pack to nothing; the guards must then
            // stay untouched all the same.
            for (const std::size_t order : {0, 1, 2, 3, 4, 7, 8, 23, 64, 65, 128}) {
                for (const std::size_t pages : {1, 3}) cases.push_back({width, layout, order, pages});
            }
        }
    }
    return cases;
}

TEST(PackPages, KeepsTheLowerTriangleOfEachPage) {
    const std::size_t order = 3;
    std::vector<std::uint32_t> full(order * order * 2);
    // Each value is its own index, so page 0 has columns 0 1 2, 3 4 5 and 6 7 8. The lower
    // triangle keeps 0 1 2, 4 5 and 8, and page 1 repeats that with 9 added.
    for (std::size_t k = 0; k < full.size(); ++k) full[k] = static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> packed(6 * 2);
    tripack::packPages(full.data(), packed.data(), 4, order, 2, {tripack::Triangle::lower, true}, 1);
    const std::vector<std::uint32_t> expected{0, 1, 2, 4, 5, 8, 9, 10, 11, 13, 14, 17};
    EXPECT_EQ(packed, expected);
}

TEST(PackPages, MatchesTheClosedFormsForEveryWidthLayoutAndThreadCount) {
    for (const Case& c : everyCase()) {
        checkPlacementsAndThreads(c, [&](const void* full, void* packed, unsigned threads) {
            tripack::packPages(full, packed, c.width, c.order, c.pages, c.layout, threads);
        });
    }
}

// Each instruction set's streamed walk forced, whatever the size of the
// output; the portable set's is packPages's own at these sizes, above.
TEST(PackPages, EveryWalkMatchesTheClosedFormsToo) {
    // everyPath leaves out sets wider than the processor's widest, so forcing one here does not
    // run instructions it lacks.
    for (const packpaths::Path& path : packpaths::everyPath()) {
        if (path.set == tripack::InstructionSet::portable) continue;
        for (const Case& c : everyCase()) {
            checkPlacementsAndThreads(c, [&](const void* full, void* packed, unsigned threads) {
                tripack::kernels::packPagesOn(path.set, full, packed, c.width, c.order, c.pages, c.layout, threads);
            });
        }
    }
}

// One share's walk over columns and pages on its own: every range of the
// output, wherever it starts and ends, gets the expected bytes and no others.
TEST(PackPages, EveryRangeOfTheOutputPacksOnItsOwn) {
    for (const std::size_t width : everyWidth) {
        for (const Layout layout : everyLayout) {
            // The order is small because the number of ranges grows with the square of the output:
            // 30 elements give 496 ranges and 20 give 231. With 15 elements a page, a range such
            // as 13 to 17 crosses from one page to the next.
            const Case c{width, layout, 5, 2};
            const std::vector<unsigned char> full = pagesOfElements(c);
            const std::vector<unsigned char> expected = expectedPacked(c, full);
            const std::size_t total = expected.size() / width;
            for (const packpaths::Path& path : packpaths::everyPath()) {
                const tripack::kernels::ShareWalk walk = tripack::kernels::shareWalkOf(path.set);
                for (std::size_t first = 0; first <= total; ++first) {
                    for (std::size_t last = first; last <= total; ++last) {
                        std::vector<unsigned char> packed(expected.size(), guardValue);
                        std::size_t length = 0;
                        tripack::layoutLength(c.order, layout.diagonal, length);
                        // first and last count elements of the whole output, and packed points at
                        // its beginning, not at the range's. When they are equal, nothing may be
                        // written.
                        walk(full.data(), packed.data(), width, c.order, length, layout, first, last);
                        std::vector<unsigned char> wanted(expected.size(), guardValue);
                        std::memcpy(wanted.data() + first * width, expected.data() + first * width,
                                    (last - first) * width);
                        ASSERT_TRUE(packed == wanted)
                            << path.name << ", " << describe(c) << ", elements " << first << " to " << last;
                    }
                }
            }
        }
    }
}

// The threads' shares of the output: in order, covering it, equal to within
// a line, and starting on a line of the output, for totals near the top of
// size_t, whose products with the share index would not fit.
TEST(PackPages, SharesAreEqualLinesWithoutOverflow) {
    const std::size_t largest = std::numeric_limits<std::size_t>::max();
    struct Split {
        std::size_t total;
        std::size_t width;
        std::uintptr_t address;
    };
    const Split splits[] = {{largest / 16, 16, 0}, {largest / 2 - 5, 2, 6},
                            {largest / 8, 8, 8},   {1000003, 4, 36},
                            {1000, 1, 1},          {100, 8, 3}};
    for (const Split& split : splits) {
        // The pointer is made from a bare number and has no memory behind it; only its address
        // matters to the split.
        const auto* packed = reinterpret_cast<const unsigned char*>(split.address);
        // If the address is not a multiple of the width, no element can begin on a line, so the
        // slack falls to one element. Address 3 with width 8 is such a case; address 36 with width
        // 4 has lines of 16 elements.
        const bool alignable = split.address % split.width == 0;
        const std::size_t line = alignable ? 64 / split.width : 1;
        for (const unsigned parts : {1u, 2u, 3u, 7u, 8u, 64u}) {
            const std::size_t share = split.total / parts;
            std::size_t previous = tripack::kernels::shareStart(0, parts, split.total, packed, split.width);
            EXPECT_EQ(previous, 0u);
            for (unsigned index = 1; index <= parts; ++index) {
                const std::size_t start = tripack::kernels::shareStart(index, parts, split.total, packed, split.width);
                // This must hold before the checks below, whose unsigned differences would wrap if
                // a start went backwards.
                ASSERT_GE(start, previous);
                // Moving starts to lines may lengthen a share by up to a line, and the division's
                // remainder by one element more. For 1000003 in 7 parts of width 4, share is
                // 142857 and the limit 142874.
                EXPECT_LE(start - previous, share + line + 1) << split.total << " in " << parts;
                // The line is added on the left because share - line could wrap: 1000 elements in
                // 64 parts give a share of 15 against a line of 64.
                EXPECT_GE(start - previous + line, share) << split.total << " in " << parts;
                // The last start is the total, which need not lie on a line, and starts within the
                // first 64 bytes are not held to the rule either.
                if (alignable && index < parts && start * split.width > 64) {
                    EXPECT_EQ((split.address + start * split.width) % 64, 0u) << split.total << " in " << parts;
                }
                previous = start;
            }
            EXPECT_EQ(previous, split.total);
        }
    }
}

}  // namespace
