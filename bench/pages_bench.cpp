// Benchmarks of the general page kernels: unpackPages and packPages for
// single and double elements, every layout and Hermitian mirrors, on 1 to 8
// threads, each against the floor on as many threads (floor_moves.h) and
// one thread's memcpy of the bytes the kernel writes, measured in the same
// run. The smaller orders show where more threads start to pay.
//
// Row names are direction/type/method/order, method being layout-tN,
// floor-tN or memcpy; tables.py divides each row's median by the floor's on
// as many threads, by memcpy's, and by the upper layout's on as many threads.
#include "bench_support.h"
#include "floor_moves.h"
#include "kernels/pack_walk.h"
#include "kernels/unpack_walk.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

struct NamedLayout {
    const char* name;
    tripack::Layout layout;
    bool conjugate;
};

const NamedLayout layouts[] = {
    {"upper", {tripack::Triangle::upper, true}, false},    {"upper_nodiag", {tripack::Triangle::upper, false}, false},
    {"lower", {tripack::Triangle::lower, true}, false},    {"lower_nodiag", {tripack::Triangle::lower, false}, false},
    {"hermitian", {tripack::Triangle::upper, true}, true},
};

const unsigned threadCounts[] = {1, 2, 4, 8};

// Both buffers advised huge pages before their first touch.
template <typename Run>
void add(const std::string& name, std::size_t order, std::size_t inputBytes, std::size_t outputBytes, Run run) {
    benchsupport::addRow(name, order, [=](benchmark::State& state) {
        const auto input = benchsupport::touchedBytes(inputBytes, benchsupport::Placement::onAdvisedHugePage);
        const auto output = benchsupport::touchedBytes(outputBytes, benchsupport::Placement::onAdvisedHugePage);
        benchsupport::timeRuns(state, input.get(), output.get(), outputBytes, run);
    });
}

// Which rows an order runs: every layout or the upper one alone, and pack too.
struct Rows {
    bool everyLayout;
    bool packToo;
};

void registerOrder(const std::string& type, std::size_t width, std::size_t order, Rows rows) {
    const std::size_t square = order * order * width;
    const unsigned char diagonal[16] = {};
    const auto copy = [](std::size_t bytes) {
        return [bytes](const unsigned char* from, unsigned char* to) { std::memcpy(to, from, bytes); };
    };
    std::size_t upperLength = 0;
    tripack::layoutLength(order, true, upperLength);
    const auto measured = [&](const NamedLayout& named) { return rows.everyLayout || &named == &layouts[0]; };
    add("unpack/" + type + "/memcpy", order, square, square, copy(square));
#if defined(TRIPACK_HAVE_SSE2)
    for (const unsigned threads : threadCounts) {
        add("unpack/" + type + "/floor-t" + std::to_string(threads), order, upperLength * width, square,
            [=](const unsigned char* from, unsigned char* to) {
                floormoves::unpackFloor(from, upperLength * width, to, square, threads);
            });
    }
#endif
    for (const NamedLayout& named : layouts) {
        if (!measured(named)) continue;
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
    if (!rows.packToo) return;
#if defined(TRIPACK_HAVE_SSE2)
    for (const unsigned threads : threadCounts) {
        add("pack/" + type + "/floor-t" + std::to_string(threads), order, square, upperLength * width,
            [=](const unsigned char* from, unsigned char* to) {
                floormoves::packFloor(from, width, order, to, threads);
            });
    }
#endif
    for (const bool diagonalKept : {true, false}) {
        if (!diagonalKept && !rows.everyLayout) continue;
        std::size_t length = 0;
        tripack::layoutLength(order, diagonalKept, length);
        add("pack/" + type + "/memcpy" + (diagonalKept ? "" : "_nodiag"), order, length * width, length * width,
            copy(length * width));
    }
    for (const NamedLayout& named : layouts) {
        if (named.conjugate || !measured(named)) continue;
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
    // The orders of kernel_bench's warm huge-page rows, every layout at two.
    for (const std::size_t order : {2048, 4095, 4096, 4100, 4104, 8191, 8192, 16383, 16384}) {
        const Rows rows{order == 4096 || order == 8192, true};
        if (order != 4100) registerOrder("single", 4, order, rows);
        if (order != 4104) registerOrder("double", 8, order, rows);
    }
    // Where threads start to pay: outputs of 128 KiB to 32 MiB.
    for (const std::size_t order : {128, 256, 512, 724, 1024, 1448}) registerOrder("double", 8, order, {true, false});
    return benchsupport::runRows(argc, argv);
}
