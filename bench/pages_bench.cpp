// Benchmarks of the general page kernels: unpackPages and packPages for
// single and double elements, every layout and Hermitian mirrors, on 1 to 8
// threads, each against one thread's memcpy of the bytes the kernel writes,
// measured in the same run. The smaller orders show where more threads
// start to pay.
//
// Row names are direction/type/method/order, method being layout-tN or
// memcpy; pages_table.py divides each row's median by memcpy's of the same
// direction, type and order, and by the upper layout's on as many threads.
#include "bench_support.h"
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

// Outputs advised huge pages, as the gateways advise theirs.
template <typename Run>
void add(const std::string& name, std::size_t order, std::size_t inputBytes, std::size_t outputBytes, Run run) {
    benchsupport::addRow(name, order, [=](benchmark::State& state) {
        const auto input = benchsupport::touchedBytes(inputBytes, benchsupport::Placement::onHugePage);
        const auto output = benchsupport::touchedBytes(outputBytes, benchsupport::Placement::onAdvisedHugePage);
        benchsupport::timeRuns(state, input.get(), output.get(), outputBytes, run);
    });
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
    return benchsupport::runRows(argc, argv);
}
