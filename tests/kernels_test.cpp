// Every kernel and path against the sequential walks, bit for bit: all small
// orders, odd orders around the tile and strip sizes, both element types, and
// input and output addresses off the 16-byte grid.
#include "pack_kernel.h"
#include "unpack_kernel.h"
#include "reference_walks.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename Element>
using Kernel = void (*)(const Element*, Element*, std::int32_t);

template <typename Element>
std::vector<std::pair<std::string, Kernel<Element>>> unpackKernels() {
    std::vector<std::pair<std::string, Kernel<Element>>> kernels = {
        {"dispatched", tripack::unpackSymmetric<Element>},
        {"portable", tripack::kernels::unpackPortable<Element>},
    };
#if defined(TRIPACK_HAVE_SSE2)
    kernels.push_back({"sse2", tripack::kernels::unpackSse2<Element>});
    kernels.push_back({"streamed lines", tripack::kernels::unpackStreamingLines<Element>});
#endif
    return kernels;
}

template <typename Element>
std::vector<std::pair<std::string, Kernel<Element>>> packKernels() {
    std::vector<std::pair<std::string, Kernel<Element>>> kernels = {
        {"dispatched", tripack::packUpperTriangle<Element>},
        {"by columns", tripack::kernels::packByColumns<Element>},
    };
#if defined(TRIPACK_HAVE_SSE2)
    kernels.push_back({"streaming", tripack::kernels::packStreaming<Element>});
#endif
    return kernels;
}

std::vector<std::int32_t> ordersToCheck() {
    std::vector<std::int32_t> orders;
    for (std::int32_t n = 0; n <= 300; ++n) orders.push_back(n);
    // Odd orders and their neighbours around multiples of both tile edges.
    for (const std::int32_t centre : {511, 512, 1023, 1024, 1031}) {
        for (std::int32_t n = centre - 2; n <= centre + 2; ++n) orders.push_back(n);
    }
    return orders;
}

// A buffer whose data starts `skew` elements past a 64-byte boundary, filled
// with a pattern that shows any element a kernel leaves unwritten.
template <typename Element>
struct SkewedBuffer {
    SkewedBuffer(std::size_t count, std::size_t skew) : storage(count + skew + 64 / sizeof(Element)) {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        const std::size_t toBoundary = (64 - address % 64) % 64 / sizeof(Element);
        data = storage.data() + toBoundary + skew;
        std::memset(static_cast<void*>(storage.data()), 0xA5, storage.size() * sizeof(Element));
    }
    std::vector<Element> storage;
    Element* data;
};

template <typename Element>
void checkUnpackKernels() {
    for (const std::int32_t n : ordersToCheck()) {
        const auto packed = testdata::distinctValues<Element>(tripack::packedLength(n));
        const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
        std::vector<Element> expected(count);
        reference::unpackBySequentialWalk(packed.data(), expected.data(), n);
        for (const auto& [name, kernel] : unpackKernels<Element>()) {
            for (const std::size_t skew : {0, 1, 3}) {
                SkewedBuffer<Element> input(packed.size(), skew);
                if (!packed.empty()) std::memcpy(input.data, packed.data(), packed.size() * sizeof(Element));
                SkewedBuffer<Element> output(count, (skew + 1) % 4);
                kernel(input.data, output.data, n);
                const std::vector<Element> got(output.data, output.data + count);
                ASSERT_EQ(testdata::bitsOf(got), testdata::bitsOf(expected))
                    << name << " kernel, order " << n << ", skew " << skew;
            }
        }
    }
}

template <typename Element>
void checkPackKernel() {
    for (const std::int32_t n : ordersToCheck()) {
        const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
        const auto full = testdata::distinctValues<Element>(static_cast<std::int64_t>(count));
        std::vector<Element> expected(static_cast<std::size_t>(tripack::packedLength(n)));
        reference::packBySequentialWalk(full.data(), expected.data(), n);
        for (const auto& [name, kernel] : packKernels<Element>()) {
            for (const std::size_t skew : {0, 1, 3}) {
                SkewedBuffer<Element> input(count, (skew + 1) % 4);
                if (count > 0) std::memcpy(input.data, full.data(), count * sizeof(Element));
                SkewedBuffer<Element> output(expected.size(), skew);
                kernel(input.data, output.data, n);
                const std::vector<Element> got(output.data, output.data + expected.size());
                ASSERT_EQ(testdata::bitsOf(got), testdata::bitsOf(expected))
                    << name << " kernel, order " << n << ", skew " << skew;
            }
        }
    }
}

TEST(PackedKernels, UnpackSingleMatchesTheSequentialWalk) { checkUnpackKernels<float>(); }
TEST(PackedKernels, UnpackDoubleMatchesTheSequentialWalk) { checkUnpackKernels<double>(); }
TEST(PackedKernels, PackSingleMatchesTheSequentialWalk) { checkPackKernel<float>(); }
TEST(PackedKernels, PackDoubleMatchesTheSequentialWalk) { checkPackKernel<double>(); }

TEST(PackedKernels, SpecialValuesKeepTheirBitsThroughEveryPath) {
    // Order 40 has full tiles in both precisions; every element is special.
    const auto check = [](auto tag) {
        using Element = decltype(tag);
        const auto specials = testdata::specialValues<Element>();
        const std::int32_t n = 40;
        std::vector<Element> packed(static_cast<std::size_t>(tripack::packedLength(n)));
        for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = specials[i % specials.size()];
        std::vector<Element> expected(static_cast<std::size_t>(n * n));
        reference::unpackBySequentialWalk(packed.data(), expected.data(), n);
        for (const auto& [name, kernel] : unpackKernels<Element>()) {
            std::vector<Element> got(expected.size());
            kernel(packed.data(), got.data(), n);
            EXPECT_EQ(testdata::bitsOf(got), testdata::bitsOf(expected)) << name;
        }
        for (const auto& [name, kernel] : packKernels<Element>()) {
            std::vector<Element> repacked(packed.size());
            kernel(expected.data(), repacked.data(), n);
            EXPECT_EQ(testdata::bitsOf(repacked), testdata::bitsOf(packed)) << name;
        }
    };
    check(float{});
    check(double{});
}

}  // namespace
