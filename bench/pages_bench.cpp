// Benchmarks of the general page kernels: unpackPages and packPages for
// single and double elements, every layout and Hermitian mirrors, on 1 to 8
// threads, each against one thread's memcpy of the bytes the kernel writes,
// measured in the same run. The smaller orders show where more threads
// start to pay.
//
// Row names are direction/type/method/order, method being layout-tN or
// memcpy; pages_table.py divides each row's median by memcpy's of the same
// direction, type and order, and by the upper layout's on as many threads.
#include "kernels/huge_pages.h"
#include "kernels/pack_walk.h"
#include "kernels/unpack_walk.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

struct NamedLayout {
    const char* name;
    tripack::Layout layout;
    bool conjugate;
};

const NamedLayout layouts[] = {
    {"upper", {tripack::Triangle::upper, true}, false},
    {"upper_nodiag", {tripack::Triangle::upper, false}, false},
    {"lower", {tripack::Triangle::lower, true}, false},
    {"lower_nodiag", {tripack::Triangle::lower, false}, false},
    {"hermitian", {tripack::Triangle::upper, true}, true},
};

const unsigned threadCounts[] = {1, 2, 4, 8};

struct AlignedDelete {
    void operator()(unsigned char* bytes) const { ::operator delete(bytes, std::align_val_t{tripack::hugePageBytes}); }
};
using Buffer = std::unique_ptr<unsigned char[], AlignedDelete>;

// Page-touched bytes, so that no row pays for first-touch faults; outputs
// advised huge pages before the first touch, as the gateways advise theirs.
Buffer touchedBytes(std::size_t bytes, bool output) {
    Buffer buffer(static_cast<unsigned char*>(::operator new(bytes, std::align_val_t{tripack::hugePageBytes})));
    if (output) tripack::adviseHugePages(buffer.get(), bytes);
    for (std::size_t i = 0; i < bytes; ++i) buffer[i] = static_cast<unsigned char>(i * 7);
    return buffer;
}

template <typename Run>
void measure(benchmark::State& state, std::size_t inputBytes, std::size_t outputBytes, Run run) {
    const auto input = touchedBytes(inputBytes, false);
    const auto output = touchedBytes(outputBytes, true);
    for (auto _ : state) {
        run(input.get(), output.get());
        benchmark::DoNotOptimize(output.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(outputBytes));
}

template <typename Run>
void add(const std::string& name, std::size_t order, std::size_t inputBytes, std::size_t outputBytes, Run run) {
    benchmark::RegisterBenchmark((name + "/" + std::to_string(order)).c_str(),
                                 [=](benchmark::State& state) { measure(state, inputBytes, outputBytes, run); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void registerOrder(const std::string& type, std::size_t width, std::size_t order, bool packToo) {
    const std::size_t square = order * order * width;
    const unsigned char diagonal[16] = {};
    const auto copy = [](std::size_t bytes) {
        return [bytes](const unsigned char* from, unsigned char* to) { std::memcpy(to, from, bytes); };
    };
    add("unpack/" + type + "/memcpy", order, square, square, copy(square));
    for (const NamedLayout& named : layouts) {
        std::size_t length = 0;
        tripack::layoutLength(order, named.layout.diagonal, length);
        for (const unsigned threads : threadCounts) {
            const std::string method = std::string(named.name) + "-t" + std::to_string(threads);
            add("unpack/" + type + "/" + method, order, length * width, square,
                [=](const unsigned char* from, unsigned char* to) {
                    tripack::unpackPages(from, to, width, order, 1, named.layout, named.conjugate, diagonal, threads);
                });
        }
    }
    if (!packToo) return;
    for (const bool diagonalKept : {true, false}) {
        std::size_t length = 0;
        tripack::layoutLength(order, diagonalKept, length);
        add("pack/" + type + "/memcpy" + (diagonalKept ? "" : "_nodiag"), order, length * width, length * width,
            copy(length * width));
    }
    for (const NamedLayout& named : layouts) {
        if (named.conjugate) continue;
        std::size_t length = 0;
        tripack::layoutLength(order, named.layout.diagonal, length);
        for (const unsigned threads : threadCounts) {
            const std::string method = std::string(named.name) + "-t" + std::to_string(threads);
            add("pack/" + type + "/" + method, order, square, length * width,
                [=](const unsigned char* from, unsigned char* to) {
                    tripack::packPages(from, to, width, order, 1, named.layout, threads);
                });
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::size_t order : {4096, 8192}) {
        registerOrder("single", 4, order, true);
        registerOrder("double", 8, order, true);
    }
    // Where threads start to pay: outputs of 128 KiB to 32 MiB.
    for (const std::size_t order : {128, 256, 512, 724, 1024, 1448, 2048}) registerOrder("double", 8, order, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
