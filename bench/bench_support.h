// What both benchmark programs share: buffers written through before any
// row times them, so that no row pays for first-touch faults; one timing
// loop; rows in milliseconds of real time; and the run itself.
#ifndef TRIPACK_BENCH_SUPPORT_H
#define TRIPACK_BENCH_SUPPORT_H

#include "kernels/huge_pages.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace benchsupport {

// Where a buffer lies: where operator new puts a block of its size (for a
// large one, the same offset within a page every time, where glibc's memcpy
// is at its fastest), or on a huge page boundary, advised huge pages before
// its first touch as the gateways advise their outputs.
enum class Placement { asAllocated, onHugePage, onAdvisedHugePage };

struct FreeBytes {
    bool onHugePage;
    void operator()(unsigned char* bytes) const {
        if (onHugePage) {
            ::operator delete (bytes, std::align_val_t{tripack::hugePageBytes});
        } else {
            ::operator delete(bytes);
        }
    }
};
using Buffer = std::unique_ptr<unsigned char[], FreeBytes>;

inline Buffer touchedBytes(std::size_t bytes, Placement placement) {
    const bool onHugePage = placement != Placement::asAllocated;
    void* memory =
        onHugePage ? ::operator new (bytes, std::align_val_t{tripack::hugePageBytes}) : ::operator new(bytes);
    Buffer buffer(static_cast<unsigned char*>(memory), FreeBytes{onHugePage});
    if (placement == Placement::onAdvisedHugePage) tripack::adviseHugePages(buffer.get(), bytes);
    for (std::size_t i = 0; i < bytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7);
    return buffer;
}

// Times run(input, output) for as many iterations as the library asks.
template <typename Run>
void timeRuns(benchmark::State& state, const unsigned char* input, unsigned char* output, std::size_t outputBytes,
              const Run& run) {
    for (auto _ : state) {
        run(input, output);
        benchmark::DoNotOptimize(output);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(outputBytes));
}

// One row, direction/type/method/order.
template <typename Body>
void addRow(const std::string& name, std::size_t order, const Body& body) {
    benchmark::RegisterBenchmark((name + "/" + std::to_string(order)).c_str(), body)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

inline int runRows(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport

#endif  // TRIPACK_BENCH_SUPPORT_H
