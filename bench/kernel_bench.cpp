// Kernel benchmarks: the pack and unpack kernels against memcpy of the bytes
// they must write (the machine's limit), the sequential walks, and LAPACK's
// packed-storage conversions, which a C programmer would reach for.
//
// Row names are direction/type/method/order; ratio_table.py divides each
// row's median by the memcpy row of the same direction, type and order.
#include "pack_kernel.h"
#include "unpack_kernel.h"
#include "reference_walks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
void strttp_(const char* uplo, const int* n, const float* a, const int* lda, float* ap, int* info);
void dtrttp_(const char* uplo, const int* n, const double* a, const int* lda, double* ap, int* info);
void stpttr_(const char* uplo, const int* n, const float* ap, float* a, const int* lda, int* info);
void dtpttr_(const char* uplo, const int* n, const double* ap, double* a, const int* lda, int* info);
}

namespace {

const std::int32_t orders[] = {256, 1024, 2048, 4095, 4096, 8191, 8192, 16383, 16384};
// The sequential unpack walk takes minutes at the largest orders.
constexpr std::int32_t largestWalkOrder = 8192;

std::size_t squareOf(std::int32_t order) {
    return static_cast<std::size_t>(order) * static_cast<std::size_t>(order);
}

// Page-touched buffers, so that no row pays for first-touch faults.
template <typename Element>
std::unique_ptr<Element[]> touchedBuffer(std::size_t count) {
    std::unique_ptr<Element[]> buffer(new Element[count]);
    for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<Element>(i % 1021);
    return buffer;
}

template <typename Element>
void lapackToPacked(const Element* full, Element* packed, int order) {
    int info = 0;
    if constexpr (sizeof(Element) == 4) {
        strttp_("U", &order, full, &order, packed, &info);
    } else {
        dtrttp_("U", &order, full, &order, packed, &info);
    }
}

// ?tpttr fills the upper triangle; the plain mirror loop completes it.
template <typename Element>
void lapackUnpackAndMirror(const Element* packed, Element* full, int order) {
    int info = 0;
    if constexpr (sizeof(Element) == 4) {
        stpttr_("U", &order, packed, full, &order, &info);
    } else {
        dtpttr_("U", &order, packed, full, &order, &info);
    }
    const std::size_t n = static_cast<std::size_t>(order);
    for (std::size_t column = 0; column < n; ++column) {
        for (std::size_t row = column + 1; row < n; ++row) {
            full[row + column * n] = full[column + row * n];
        }
    }
}

template <typename Element, typename Run>
void measure(benchmark::State& state, std::size_t inputCount, std::size_t outputCount, Run run) {
    const auto input = touchedBuffer<Element>(inputCount);
    const auto output = touchedBuffer<Element>(outputCount);
    for (auto _ : state) {
        run(input.get(), output.get());
        benchmark::DoNotOptimize(output.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(outputCount * sizeof(Element)));
}

template <typename Element>
void registerOrder(const std::string& type, std::int32_t n) {
    const std::size_t length = static_cast<std::size_t>(tripack::packedLength(n));
    const std::size_t square = squareOf(n);
    const auto add = [&](const std::string& name, auto body) {
        benchmark::RegisterBenchmark((name + "/" + std::to_string(n)).c_str(), body)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    const auto copy = [](std::size_t count) {
        return [count](const Element* from, Element* to) { std::memcpy(to, from, count * sizeof(Element)); };
    };

    const std::string pack = "pack/" + type + "/";
    add(pack + "memcpy", [=](benchmark::State& s) { measure<Element>(s, length, length, copy(length)); });
    add(pack + "kernel", [=](benchmark::State& s) {
        measure<Element>(s, square, length, [n](const Element* in, Element* out) {
            tripack::packUpperTriangle(in, out, n);
        });
    });
    add(pack + "walk", [=](benchmark::State& s) {
        measure<Element>(s, square, length, [n](const Element* in, Element* out) {
            reference::packBySequentialWalk(in, out, n);
        });
    });
    add(pack + "lapack", [=](benchmark::State& s) {
        measure<Element>(s, square, length,
                         [n](const Element* in, Element* out) { lapackToPacked(in, out, n); });
    });

    const std::string unpack = "unpack/" + type + "/";
    add(unpack + "memcpy", [=](benchmark::State& s) { measure<Element>(s, square, square, copy(square)); });
    add(unpack + "kernel", [=](benchmark::State& s) {
        measure<Element>(s, length, square, [n](const Element* in, Element* out) {
            tripack::unpackSymmetric(in, out, n);
        });
    });
    add(unpack + "portable", [=](benchmark::State& s) {
        measure<Element>(s, length, square, [n](const Element* in, Element* out) {
            tripack::kernels::unpackPortable(in, out, n);
        });
    });
    add(unpack + "lapack", [=](benchmark::State& s) {
        measure<Element>(s, length, square,
                         [n](const Element* in, Element* out) { lapackUnpackAndMirror(in, out, n); });
    });
    if (n <= largestWalkOrder) {
        add(unpack + "walk", [=](benchmark::State& s) {
            measure<Element>(s, length, square, [n](const Element* in, Element* out) {
                reference::unpackBySequentialWalk(in, out, n);
            });
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::int32_t n : orders) {
        registerOrder<float>("single", n);
        registerOrder<double>("double", n);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
