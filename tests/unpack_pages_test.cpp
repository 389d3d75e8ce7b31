// The general unpack kernel against Octave-free index arithmetic, on every
// path the build has: every element width and layout, Hermitian mirrors,
// orders around the walk's line, band, group and block sizes, several pages and
// threads, outputs at several offsets within a line, and bit patterns a
// floating-point move would change.
#include "reused_storage.h"
#include "test_runs.h"
#include "unpack_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tripack::Layout;
using tripack::Triangle;

const Layout everyLayout[] = {
    {Triangle::upper, true}, {Triangle::upper, false}, {Triangle::lower, true}, {Triangle::lower, false}};
const std::size_t everyWidth[] = {1, 2, 4, 8, 16};

std::string describe(std::size_t width, std::size_t order, Layout layout, bool conjugate) {
    return "width " + std::to_string(width) + ", order " + std::to_string(order) +
           (layout.triangle == Triangle::upper ? ", upper" : ", lower") + (layout.diagonal ? "" : " without diagonal") +
           (conjugate ? ", conjugated" : "");
}

// The packed length, counted column by column.
std::size_t packedLength(std::size_t order, bool diagonal) {
    std::size_t length = 0;
    for (std::size_t column = 0; column < order; ++column) length += diagonal ? column + 1 : column;
    return length;
}

// Where element (row, column) of the kept triangle sits, or false when the
// layout does not keep it.
bool packedPosition(std::size_t row, std::size_t column, std::size_t n, Layout layout, std::size_t& position) {
    if (layout.triangle == Triangle::upper) {
        if (layout.diagonal ? row > column : row >= column) return false;
        position = layout.diagonal ? column * (column + 1) / 2 + row : column * (column - 1) / 2 + row;
        return true;
    }
    if (layout.diagonal ? row < column : row <= column) return false;
    const std::size_t before = column * (column - 1) / 2;
    position = layout.diagonal ? column * n - before + (row - column) : column * (n - 1) - before + (row - column - 1);
    return true;
}

std::uint64_t mixed(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15u;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

void putBits(unsigned char* to, std::uint64_t bits, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) to[k] = static_cast<unsigned char>(bits >> (8 * k));
}

// Distinct elements, among them signalling NaNs of the element's size (of
// each half, for 16 bytes), negative zeros and set top bits.
std::vector<unsigned char> packedPatterns(std::size_t width, std::size_t count) {
    std::vector<unsigned char> values(count * width);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* element = values.data() + i * width;
        const std::uint64_t hash = mixed(i);
        putBits(element, hash, std::min<std::size_t>(width, 8));
        if (width == 16) putBits(element + 8, mixed(hash), 8);
        switch (i % 4) {
            case 1: element[width - 1] = static_cast<unsigned char>(element[width - 1] | 0x80u); break;
            case 2:
                if (width == 4) putBits(element, 0x7F800000u | (hash & 0x1FFFFFu) | 1u | (hash & 0x80000000u), 4);
                if (width >= 8) {
                    const std::uint64_t payload = (hash & 0x3FFFFFFFFFFFFu) | 1u;
                    putBits(element + width - 8, 0x7FF0000000000000u | payload | (hash & 0x8000000000000000u), 8);
                    if (width == 16) putBits(element, 0xFFF0000000000000u | payload, 8);
                }
                break;
            case 3:
                if (i % 64 == 3 && width >= 4) {
                    std::memset(element, 0, width);
                    element[width - 1] = 0x80u;
                }
                break;
            default: break;
        }
    }
    return values;
}

// Every element of every page from the index arithmetic above.
std::vector<unsigned char> expectedPages(const std::vector<unsigned char>& packed, std::size_t width, std::size_t n,
                                         std::size_t pages, Layout layout, bool conjugate,
                                         const unsigned char* diagonal) {
    const std::size_t length = packedLength(n, layout.diagonal);
    std::vector<unsigned char> full(pages * n * n * width);
    for (std::size_t page = 0; page < pages; ++page) {
        for (std::size_t column = 0; column < n; ++column) {
            for (std::size_t row = 0; row < n; ++row) {
                unsigned char* element = full.data() + ((page * n + column) * n + row) * width;
                std::size_t position = 0;
                if (packedPosition(row, column, n, layout, position)) {
                    std::memcpy(element, packed.data() + (page * length + position) * width, width);
                } else if (row == column) {
                    std::memcpy(element, diagonal, width);
                } else {
                    EXPECT_TRUE(packedPosition(column, row, n, layout, position));
                    std::memcpy(element, packed.data() + (page * length + position) * width, width);
                    if (conjugate) element[width - 1] = static_cast<unsigned char>(element[width - 1] ^ 0x80u);
                }
            }
        }
    }
    return full;
}

// `bytes` bytes starting `skew` bytes past a 64-byte boundary, with a line
// of slack either side filled with a pattern that shows a stray store. Its
// storage, of one size whatever the skew, is reused from buffer to buffer.
struct SkewedBytes {
    static constexpr unsigned char fill = 0xA5;
    SkewedBytes(std::size_t bytes_, std::size_t skew) : storage(bytes_ + 256), bytes(bytes_) {
        std::memset(storage.data(), fill, storage.size());
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        data = storage.data() + (64 - address % 64) % 64 + 64 + skew;
    }
    bool holds(const std::vector<unsigned char>& expected) const {
        return expected.size() == bytes && (bytes == 0 || std::memcmp(data, expected.data(), bytes) == 0);
    }
    bool slackUntouched() const {
        const auto isFill = [](unsigned char byte) { return byte == fill; };
        const unsigned char* begin = storage.data();
        const unsigned char* end = begin + storage.size();
        const unsigned char* dataBegin = data;
        return std::all_of(begin, dataBegin, isFill) && std::all_of(dataBegin + bytes, end, isFill);
    }
    testdata::ReusedVector<unsigned char> storage;
    std::size_t bytes;
    unsigned char* data;
};

// Orders around the walks' sizes for one width: lines of 64 bytes, bands of
// one or two lines of columns, 256 and 512 bytes of columns, 64 rows, and one
// of many bands.
std::vector<std::size_t> ordersFor(std::size_t width) {
    const std::size_t line = 64 / width;
    const std::size_t wideColumns = 512 / width;
    const std::size_t chunk = 64;
    std::vector<std::size_t> orders{0, 1, 2, 3, 4, 5, 8, 13};
    for (const std::size_t size : {line, tripack::unpackBandLines(width) * line, 256 / width, wideColumns, chunk}) {
        for (const std::size_t n : {size - 1, size, size + 1}) orders.push_back(n);
    }
    orders.push_back(chunk + line + 1);
    orders.push_back(std::max(wideColumns, chunk) + 256 / width + line + 3);
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    return orders;
}

// Output offsets in bytes: the start of a line, one element in, the last
// element of a line, and, past one byte, one off the element grid; beyond
// 1024 bytes of columns, where the columns already start at every offset,
// two of them.
std::vector<std::size_t> skewsFor(std::size_t width, std::size_t order) {
    if (order * width > 1024) return {width, 64 - width};
    std::vector<std::size_t> skews{0, width, 64 - width};
    if (width > 1) skews.push_back(1);
    return skews;
}

void expectUnpacked(std::size_t width, std::size_t n, std::size_t pages, Layout layout, bool conjugate,
                    const std::vector<std::size_t>& threadCounts, const std::vector<std::size_t>& skews) {
    const auto packed = packedPatterns(width, pages * packedLength(n, layout.diagonal));
    std::vector<unsigned char> diagonal(width);
    putBits(diagonal.data(), 0x7FF0000000000001u, std::min<std::size_t>(width, 8));
    const auto expected = expectedPages(packed, width, n, pages, layout, conjugate, diagonal.data());
    for (const std::size_t skew : skews) {
        SkewedBytes input(packed.size(), (skew + width) % 64);
        if (!packed.empty()) std::memcpy(input.data, packed.data(), packed.size());
        for (const unpackpaths::Path& path : unpackpaths::everyPath()) {
            for (const std::size_t threads : threadCounts) {
                if (!testruns::threadCountRuns(threads)) continue;
                // Sampled, the portable path and the split over threads,
                // which the native builds run at every skew, run at the first.
                const bool portable = path.unpack == unpackpaths::unpackOn<tripack::InstructionSet::portable>;
                if (testruns::sampled && skew != skews.front() && (portable || threads != threadCounts.front())) {
                    continue;
                }
                SkewedBytes output(expected.size(), skew);
                path.unpack(input.data, output.data, width, n, pages, layout, conjugate, diagonal.data(),
                            static_cast<unsigned>(threads));
                const std::string where = path.name + " path, " + describe(width, n, layout, conjugate) + ", " +
                                          std::to_string(pages) + " pages, " + std::to_string(threads) +
                                          " threads, skew " + std::to_string(skew);
                ASSERT_TRUE(output.holds(expected)) << where;
                ASSERT_TRUE(output.slackUntouched()) << where;
            }
        }
    }
}

TEST(UnpackPages, MatchesTheIndexArithmeticForEveryWidthAndLayout) {
    for (const std::size_t width : everyWidth) {
        for (const std::size_t n : ordersFor(width)) {
            for (const Layout layout : everyLayout) {
                for (const bool conjugate : {false, true}) {
                    if (!testruns::valueVariantRuns(conjugate)) continue;
                    for (const std::size_t pages : {1, 3}) {
                        expectUnpacked(width, n, pages, layout, conjugate, {1, 3}, skewsFor(width, n));
                    }
                }
            }
        }
    }
}

// More threads than bands, fewer pages than threads, and ranges that end
// inside a page: every split gives the same bits.
TEST(UnpackPages, GivesTheSameBitsOnAnyThreadCount) {
    struct Case {
        std::size_t width;
        std::size_t order;
        std::size_t pages;
    };
    const Case cases[] = {{4, 403, 1}, {8, 203, 2}, {4, 40, 5}, {1, 1100, 1}, {16, 77, 2}, {2, 600, 1}};
    for (const Case& c : cases) {
        for (const Layout layout : everyLayout) {
            expectUnpacked(c.width, c.order, c.pages, layout, c.width == 16, {2, 4, 7, 16}, {c.width});
        }
    }
}

// Orders of many bands, on several pages so that even one thread
// walks them in groups: full groups and a shorter last one, several blocks
// of rows and a last block shorter than a line, for every width.
TEST(UnpackPages, WalksGroupsOfBandsBlockByBlock) {
    struct Case {
        std::size_t width;
        std::size_t order;
        std::size_t pages;
    };
    const Case cases[] = {{8, 515, 4}, {4, 777, 3}, {16, 301, 2}, {2, 1100, 2}, {1, 1300, 2}};
    for (const Case& c : cases) {
        for (const Layout layout : everyLayout) {
            expectUnpacked(c.width, c.order, c.pages, layout, c.width == 16, {1, 3}, {c.width});
        }
    }
}

// Outputs on a line whose columns are whole lines long: every column's
// lines start at a tile's first row, over several groups and blocks.
TEST(UnpackPages, WalksColumnsThatStartOnLines) {
    struct Case {
        std::size_t width;
        std::size_t order;
        std::size_t pages;
    };
    const Case cases[] = {{8, 520, 2}, {4, 784, 2}};
    for (const Case& c : cases) {
        for (const Layout layout : everyLayout) {
            expectUnpacked(c.width, c.order, c.pages, layout, true, {1, 3}, {0});
        }
    }
}

TEST(UnpackPages, FillsTheDiagonalOfAStrictTriangle) {
    const std::vector<std::uint16_t> packed{1, 2, 3};
    std::vector<std::uint16_t> full(9);
    const std::uint16_t diagonal = 7;
    tripack::unpackPages(packed.data(), full.data(), 2, 3, 1, {tripack::Triangle::lower, false}, false, &diagonal, 1);
    const std::vector<std::uint16_t> expected{7, 1, 2, 1, 7, 3, 2, 3, 7};
    EXPECT_EQ(full, expected);
}

}  // namespace
