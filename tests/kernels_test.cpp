// The width-named modules' kernels, the page walks on one page of the upper
// layout and the strided walks, against the sequential walks, bit for bit:
// every path of each, all small orders, odd orders around the band, block,
// panel, chunk and line sizes, both floating-point types (and for unpacking
// 8- and 16-bit elements through every bit pattern), outputs at every
// element offset within a cache line and inputs off the 16-byte grid,
// strided inputs, and special values through every path.
#include "kernels/pack_walk.h"
#include "kernels/strided_walk.h"
#include "pack_paths.h"
#include "reference_walks.h"
#include "reused_storage.h"
#include "test_data.h"
#include "test_runs.h"
#include "unpack_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <typename Element>
using Kernel = std::function<void(const Element*, Element*, std::int32_t)>;

template <typename Element>
struct NamedKernel {
    std::string name;
    Kernel<Element> run;
};

std::size_t sizeOf(std::int32_t order) { return static_cast<std::size_t>(order); }

template <typename Element>
std::vector<NamedKernel<Element>> unpackKernels() {
    std::vector<NamedKernel<Element>> kernels;
    for (const unpackpaths::Path& path : unpackpaths::everyPath()) {
        const unpackpaths::UnpackPages unpack = path.unpack;
        kernels.push_back({path.name, [unpack](const Element* packed, Element* full, std::int32_t order) {
                               unpack(packed, full, sizeof(Element), sizeOf(order), 1, tripack::Layout{}, false,
                                      nullptr, 1);
                           }});
    }
    return kernels;
}

template <typename Element>
std::vector<NamedKernel<Element>> packKernels() {
    std::vector<NamedKernel<Element>> kernels = {
        {"dispatched", [](const Element* full, Element* packed, std::int32_t order) {
             tripack::packPages(full, packed, sizeof(Element), sizeOf(order), 1, tripack::Layout{}, 1);
         }}};
    for (const packpaths::Path& path : packpaths::everyPath()) {
        const tripack::InstructionSet set = path.set;
        kernels.push_back({path.name, [set](const Element* full, Element* packed, std::int32_t order) {
                               tripack::kernels::packPagesOn(set, full, packed, sizeof(Element), sizeOf(order), 1,
                                                             tripack::Layout{}, 1);
                           }});
    }
    return kernels;
}

template <typename Element>
constexpr std::size_t lineElements = 64 / sizeof(Element);

// Every order up to 300 covers several panels, chunks and lines of both
// element types; the larger ones put odd orders around panel and chunk
// multiples with many panels and chunks in between.
std::vector<std::int32_t> ordersToCheck() {
    std::vector<std::int32_t> orders;
    for (std::int32_t n = 0; n <= 300; ++n) orders.push_back(n);
    for (const std::int32_t centre : {511, 512, 1023, 1024, 1031}) {
        for (std::int32_t n = centre - 2; n <= centre + 2; ++n) orders.push_back(n);
    }
    return orders;
}

// A buffer whose data starts `skew` elements past a 64-byte boundary, with a
// line of slack on both sides, all filled with a pattern that shows any
// element a kernel leaves unwritten or writes outside the data. Its storage,
// of one size whatever the skew, is reused from buffer to buffer.
template <typename Element>
struct SkewedBuffer {
    static constexpr unsigned char fill = 0xA5;

    SkewedBuffer(std::size_t count_, std::size_t skew) : storage(count_ + 4 * lineElements<Element>), count(count_) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        const std::size_t toBoundary = (64 - address % 64) % 64 / sizeof(Element);
        data = storage.data() + toBoundary + lineElements<Element> + skew;
        std::memset(static_cast<void*>(storage.data()), fill, storage.size() * sizeof(Element));
    }
    // Whether the data holds the bit patterns of `expected`, compared in
    // place.
    bool holds(const std::vector<Element>& expected) const {
        return expected.size() == count &&
               (count == 0 || std::memcmp(data, expected.data(), count * sizeof(Element)) == 0);
    }
    bool slackUntouched() const {
        const auto* begin = reinterpret_cast<const unsigned char*>(storage.data());
        const auto* end = begin + storage.size() * sizeof(Element);
        const auto* dataBegin = reinterpret_cast<const unsigned char*>(data);
        const auto* dataEnd = reinterpret_cast<const unsigned char*>(data + count);
        const auto isFill = [](unsigned char byte) { return byte == fill; };
        return std::all_of(begin, dataBegin, isFill) && std::all_of(dataEnd, end, isFill);
    }
    testdata::ReusedVector<Element> storage;
    std::size_t count;
    Element* data;
};

template <typename Element>
SkewedBuffer<Element> copyToSkewed(const std::vector<Element>& values, std::size_t skew) {
    SkewedBuffer<Element> buffer(values.size(), skew);
    if (!values.empty()) std::memcpy(buffer.data, values.data(), values.size() * sizeof(Element));
    return buffer;
}

std::size_t squareOf(std::int32_t n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

template <typename Element>
void expectUnpackedLikeTheWalk(const std::vector<Element>& packed, std::int32_t n, const Kernel<Element>& kernel,
                               const std::string& name, const std::vector<std::size_t>& outputSkews) {
    std::vector<Element> expected(squareOf(n));
    reference::unpackBySequentialWalk(packed.data(), expected.data(), n);
    for (const std::size_t skew : outputSkews) {
        const SkewedBuffer<Element> input = copyToSkewed(packed, (skew + 1) % 4);
        SkewedBuffer<Element> output(squareOf(n), skew);
        kernel(input.data, output.data, n);
        ASSERT_TRUE(output.holds(expected)) << name << " kernel, order " << n << ", output skew " << skew;
        ASSERT_TRUE(output.slackUntouched()) << name << " kernel, order " << n << ", output skew " << skew;
    }
}

// Every element offset within a line up to order 300; the first, second
// and last beyond, where many panels already start at every offset.
template <typename Element>
std::vector<std::size_t> outputSkewsFor(std::int32_t n) {
    if (n > 300) return {0, 1, lineElements<Element> - 1};
    std::vector<std::size_t> skews;
    for (std::size_t skew = 0; skew < lineElements<Element>; ++skew) skews.push_back(skew);
    return skews;
}

// Floating-point elements distinct; 8- and 16-bit ones through every bit
// pattern (an odd multiple of the index), in an order no column repeats.
template <typename Element>
std::vector<Element> packedValues(std::int64_t count) {
    if constexpr (std::is_floating_point_v<Element>) {
        return testdata::distinctValues<Element>(count);
    } else {
        std::vector<Element> values(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<Element>(i * 0x9E37u);
        return values;
    }
}

// Sampled, the 8- and 16-bit sweeps, with four and two times the output
// offsets of single precision, take every third order, and their portable
// path the first offset only; the native builds run them all.
template <typename Element>
void checkUnpackKernels() {
    constexpr bool sampledWidth = testruns::sampled && sizeof(Element) < 4;
    const std::vector<std::int32_t> orders = ordersToCheck();
    for (std::size_t index = 0; index < orders.size(); ++index) {
        if (sampledWidth && !testruns::caseRuns(index, 3)) continue;
        const std::int32_t n = orders[index];
        const auto packed = packedValues<Element>(tripack::packedLength(n));
        const std::vector<std::size_t> skews = outputSkewsFor<Element>(n);
        for (const auto& kernel : unpackKernels<Element>()) {
            const bool firstSkewOnly = sampledWidth && kernel.name == "portable";
            expectUnpackedLikeTheWalk(packed, n, kernel.run, kernel.name,
                                      firstSkewOnly ? std::vector<std::size_t>{skews.front()} : skews);
        }
    }
}

template <typename Element>
void checkPackKernels() {
    for (const std::int32_t n : ordersToCheck()) {
        const auto full = testdata::distinctValues<Element>(static_cast<std::int64_t>(squareOf(n)));
        std::vector<Element> expected(static_cast<std::size_t>(tripack::packedLength(n)));
        reference::packBySequentialWalk(full.data(), expected.data(), n);
        for (const auto& kernel : packKernels<Element>()) {
            for (const std::size_t skew : outputSkewsFor<Element>(n)) {
                const SkewedBuffer<Element> input = copyToSkewed(full, (skew + 1) % 4);
                SkewedBuffer<Element> output(expected.size(), skew);
                kernel.run(input.data, output.data, n);
                ASSERT_TRUE(output.holds(expected)) << kernel.name << " kernel, order " << n << ", skew " << skew;
                ASSERT_TRUE(output.slackUntouched()) << kernel.name << " kernel, order " << n;
            }
        }
    }
}

TEST(PackedKernels, UnpackSingleMatchesTheSequentialWalk) { checkUnpackKernels<float>(); }
TEST(PackedKernels, UnpackDoubleMatchesTheSequentialWalk) { checkUnpackKernels<double>(); }
TEST(PackedKernels, UnpackBytesMatchTheSequentialWalk) { checkUnpackKernels<std::uint8_t>(); }
TEST(PackedKernels, UnpackShortsMatchTheSequentialWalk) { checkUnpackKernels<std::uint16_t>(); }
TEST(PackedKernels, PackSingleMatchesTheSequentialWalk) { checkPackKernels<float>(); }
TEST(PackedKernels, PackDoubleMatchesTheSequentialWalk) { checkPackKernels<double>(); }

// Element i of `values` at position i * stride; the gaps hold a signalling
// NaN that must not show up anywhere in the result.
template <typename Element>
std::vector<Element> interleaved(const std::vector<Element>& values, std::ptrdiff_t stride) {
    const auto gap = testdata::fromBits<Element>(sizeof(Element) == 4 ? 0x7F800001u : 0x7FF0000000000001u);
    std::vector<Element> spread(values.size() * static_cast<std::size_t>(stride), gap);
    for (std::size_t i = 0; i < values.size(); ++i) spread[i * static_cast<std::size_t>(stride)] = values[i];
    return spread;
}

template <typename Element>
void checkStridedKernels() {
    const std::vector<std::int32_t> orders = ordersToCheck();
    for (std::size_t index = 0; index < orders.size(); ++index) {
        if (!testruns::caseRuns(index, 3)) continue;
        const std::int32_t n = orders[index];
        const std::size_t count = squareOf(n);
        const auto packed = testdata::distinctValues<Element>(tripack::packedLength(n));
        const auto full = testdata::distinctValues<Element>(static_cast<std::int64_t>(count));
        std::vector<Element> unpacked(count);
        reference::unpackBySequentialWalk(packed.data(), unpacked.data(), n);
        std::vector<Element> repacked(packed.size());
        reference::packBySequentialWalk(full.data(), repacked.data(), n);
        for (const std::ptrdiff_t stride : {1, 2, 3}) {
            const auto spreadPacked = interleaved(packed, stride);
            for (const bool streaming : {false, true}) {
                for (const std::size_t skew : {std::size_t{0}, sizeOf(n) % lineElements<Element>, std::size_t{1}}) {
                    SkewedBuffer<Element> unpackOutput(count, skew);
                    tripack::unpackStridedWith(spreadPacked.data(), stride, unpackOutput.data, sizeOf(n), streaming);
                    const std::string where = "unpack, order " + std::to_string(n) + ", stride " +
                                              std::to_string(stride) + (streaming ? ", streaming" : "") + ", skew " +
                                              std::to_string(skew);
                    ASSERT_TRUE(unpackOutput.holds(unpacked)) << where;
                    ASSERT_TRUE(unpackOutput.slackUntouched()) << where;
                }
            }

            const auto spreadFull = interleaved(full, stride);
            SkewedBuffer<Element> packOutput(packed.size(), 1);
            tripack::packStrided(spreadFull.data(), stride, packOutput.data, sizeOf(n));
            ASSERT_TRUE(packOutput.holds(repacked)) << "pack, order " << n << ", stride " << stride;
            ASSERT_TRUE(packOutput.slackUntouched()) << "pack, order " << n << ", stride " << stride;
        }
    }
}

TEST(PackedKernels, StridedSingleMatchesTheSequentialWalk) { checkStridedKernels<float>(); }
TEST(PackedKernels, StridedDoubleMatchesTheSequentialWalk) { checkStridedKernels<double>(); }

template <typename Element>
std::vector<Element> allSpecial(std::size_t count) {
    const auto specials = testdata::specialValues<Element>();
    std::vector<Element> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = specials[i % specials.size()];
    return values;
}

template <typename Element>
void checkSpecialValues() {
    // Orders with rows above a panel, diagonal blocks, whole and partial
    // chunks, vector blocks and their remainders, in both precisions.
    for (const std::int32_t n : {1, 7, 40, 203, 261}) {
        const auto packed = allSpecial<Element>(static_cast<std::size_t>(tripack::packedLength(n)));
        for (const auto& kernel : unpackKernels<Element>()) {
            expectUnpackedLikeTheWalk(packed, n, kernel.run, kernel.name, {0, 1, lineElements<Element> - 1});
        }
        std::vector<Element> unpacked(squareOf(n));
        tripack::unpackStrided(interleaved(packed, 2).data(), 2, unpacked.data(), sizeOf(n));
        std::vector<Element> expected(squareOf(n));
        reference::unpackBySequentialWalk(packed.data(), expected.data(), n);
        EXPECT_EQ(testdata::bitsOf(unpacked), testdata::bitsOf(expected)) << "strided unpack, order " << n;

        for (const auto& kernel : packKernels<Element>()) {
            std::vector<Element> repacked(packed.size());
            kernel.run(expected.data(), repacked.data(), n);
            EXPECT_EQ(testdata::bitsOf(repacked), testdata::bitsOf(packed)) << kernel.name << ", order " << n;
        }
        std::vector<Element> repacked(packed.size());
        tripack::packStrided(interleaved(expected, 2).data(), 2, repacked.data(), sizeOf(n));
        EXPECT_EQ(testdata::bitsOf(repacked), testdata::bitsOf(packed)) << "strided pack, order " << n;
    }
}

TEST(PackedKernels, SpecialValuesKeepTheirBitsThroughEveryPath) {
    checkSpecialValues<float>();
    checkSpecialValues<double>();
}

}  // namespace
