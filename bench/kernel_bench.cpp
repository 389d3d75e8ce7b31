// Kernel benchmarks: the pack and unpack kernels against their floor (the
// bytes they must move, streamed: floor_moves.h), against memcpy of the
// bytes they must write, against a copy of the same bytes with non-temporal
// stores, the sequential walks, and LAPACK's packed-storage
// conversions, which a C programmer would reach for. The fresh rows write
// into pages never touched before, as a host hands a new output over, with
// and without huge-page advice. memcpy16 is memcpy with its destination 16
// bytes further into its page than the source: glibc's memcpy of large
// blocks runs at very different speeds for the two placements. The -huge
// rows run on buffers advised huge pages before their first touch. pack's
// sse2 rows force the pack walk's SSE2 lines where the kernel takes wider
// ones.
//
// Row names are direction/type/method/order; tables.py divides each row's
// median by the reference rows of the same direction, type and order.
#include "bench_support.h"
#include "floor_moves.h"
#include "kernels/huge_pages.h"
#include "kernels/pack_walk.h"
#include "kernels/rfp_convert.h"
#include "kernels/strided_walk.h"
#include "kernels/unpack_walk.h"
#include "reference_walks.h"

#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void strttp_(const char* uplo, const int* n, const float* a, const int* lda, float* ap, int* info);
void dtrttp_(const char* uplo, const int* n, const double* a, const int* lda, double* ap, int* info);
void stpttr_(const char* uplo, const int* n, const float* ap, float* a, const int* lda, int* info);
void dtpttr_(const char* uplo, const int* n, const double* ap, double* a, const int* lda, int* info);
void stpttf_(const char* transr, const char* uplo, const int* n, const float* ap, float* arf, int* info);
void dtpttf_(const char* transr, const char* uplo, const int* n, const double* ap, double* arf, int* info);
}

namespace {

// Each type also runs the order whose columns start half a line into their
// lines, one by one.
const std::int32_t orders[] = {16, 64, 256, 1024, 2047, 2048, 4095, 4096, 8191, 8192, 16383, 16384};
constexpr std::int32_t halfLineOrder(std::size_t width) { return static_cast<std::int32_t>(4096 + 32 / width); }
// The warm rows on huge pages, from this order on.
constexpr std::int32_t smallestHugeOrder = 2048;
// The sequential unpack walk takes minutes at the largest orders.
constexpr std::int32_t largestWalkOrder = 8192;
// How much further into its page memcpy16 writes than it reads: new[] puts
// every large block at the same offset within its page, where glibc's
// memcpy is at its fastest.
constexpr std::size_t shiftBytes = 16;

std::size_t sizeOf(std::int32_t order) { return static_cast<std::size_t>(order); }

std::size_t squareOf(std::int32_t order) { return static_cast<std::size_t>(order) * static_cast<std::size_t>(order); }

template <typename Element>
benchsupport::Buffer touchedElements(std::size_t count) {
    return benchsupport::touchedBytes(count * sizeof(Element), benchsupport::Placement::asAllocated);
}

// A run on elements, as one on their bytes.
template <typename Element, typename Run>
auto onBytes(const Run& run) {
    return [run](const unsigned char* from, unsigned char* to) {
        run(reinterpret_cast<const Element*>(from), reinterpret_cast<Element*>(to));
    };
}

// memcpy with non-temporal stores throughout, whatever the size: what one
// core can write when no output line is read first.
void streamingCopy(const void* from, void* to, std::size_t bytes) {
#if defined(__SSE2__)
    const auto* source = static_cast<const unsigned char*>(from);
    auto* target = static_cast<unsigned char*>(to);
    const std::size_t head = std::min(bytes, (64 - reinterpret_cast<std::uintptr_t>(target) % 64) % 64);
    std::memcpy(target, source, head);
    std::size_t done = head;
    for (; done + 64 <= bytes; done += 64) {
        const auto* in = reinterpret_cast<const __m128i*>(source + done);
        auto* out = reinterpret_cast<__m128i*>(target + done);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    std::memcpy(target + done, source + done, bytes - done);
    _mm_sfence();
#else
    std::memcpy(to, from, bytes);
#endif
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

template <typename Element>
void lapackToRfp(const Element* packed, Element* rfp, int order) {
    int info = 0;
    if constexpr (sizeof(Element) == 4) {
        stpttf_("N", "U", &order, packed, rfp, &info);
    } else {
        dtpttf_("N", "U", &order, packed, rfp, &info);
    }
}

template <typename Element, typename Run>
void measure(benchmark::State& state, std::size_t inputCount, std::size_t outputCount, Run run,
             benchsupport::Placement placement = benchsupport::Placement::asAllocated) {
    const auto input = benchsupport::touchedBytes(inputCount * sizeof(Element), placement);
    const auto output = benchsupport::touchedBytes(outputCount * sizeof(Element), placement);
    benchsupport::timeRuns(state, input.get(), output.get(), outputCount * sizeof(Element), onBytes<Element>(run));
}

// Each iteration writes a new mapping, at the 16-byte offset a large malloc
// block has, so its page faults are timed as a host's new output pays them.
template <typename Element, typename Run>
void measureFresh(benchmark::State& state, std::size_t inputCount, std::size_t outputCount, bool huge, Run run) {
    const auto input = touchedElements<Element>(inputCount);
    const auto* in = reinterpret_cast<const Element*>(input.get());
    const std::size_t bytes = outputCount * sizeof(Element) + 16;
    for (auto _ : state) {
        state.PauseTiming();
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        auto* output = reinterpret_cast<Element*>(static_cast<unsigned char*>(mapping) + 16);
        if (huge) tripack::adviseHugePages(output, outputCount * sizeof(Element));
        state.ResumeTiming();
        run(in, output);
        benchmark::DoNotOptimize(output);
        benchmark::ClobberMemory();
        state.PauseTiming();
        munmap(mapping, bytes);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(outputCount * sizeof(Element)));
}

#if defined(TRIPACK_HAVE_SSE2)
// The unpack floor of `length` packed elements and `square` full ones.
template <typename Element>
auto unpackFloorOf(std::size_t length, std::size_t square) {
    return [length, square](const Element* in, Element* out) {
        floormoves::unpackFloor(reinterpret_cast<const unsigned char*>(in), length * sizeof(Element),
                                reinterpret_cast<unsigned char*>(out), square * sizeof(Element), 1);
    };
}
#endif

template <typename Element>
void registerOrder(const std::string& type, std::int32_t n) {
    const std::size_t length = static_cast<std::size_t>(tripack::packedLength(n));
    const std::size_t square = squareOf(n);
    const auto add = [&](const std::string& name, auto body) { benchsupport::addRow(name, sizeOf(n), body); };
    const auto copy = [](std::size_t count, std::size_t shift = 0) {
        return [count, shift](const Element* from, Element* to) {
            std::memcpy(reinterpret_cast<unsigned char*>(to) + shift, from, count * sizeof(Element));
        };
    };
    const auto addShifted = [&](const std::string& name, std::size_t count) {
        add(name, [=](benchmark::State& s) {
            measure<Element>(s, count, count + shiftBytes / sizeof(Element), copy(count, shiftBytes));
        });
    };
    const auto stream = [](std::size_t count) {
        return [count](const Element* from, Element* to) { streamingCopy(from, to, count * sizeof(Element)); };
    };
    // Warm rows, also on huge pages.
    const auto addWarm = [&](const std::string& name, std::size_t inputCount, std::size_t outputCount, auto run) {
        add(name, [=](benchmark::State& s) { measure<Element>(s, inputCount, outputCount, run); });
        if (n < smallestHugeOrder) return;
        add(name + "-huge", [=](benchmark::State& s) {
            measure<Element>(s, inputCount, outputCount, run, benchsupport::Placement::onAdvisedHugePage);
        });
    };
    // The reference rows and the kernel, also into fresh outputs.
    const auto addWithFresh = [&](const std::string& name, std::size_t inputCount, std::size_t outputCount, auto run) {
        addWarm(name, inputCount, outputCount, run);
        add(name + "-fresh",
            [=](benchmark::State& s) { measureFresh<Element>(s, inputCount, outputCount, false, run); });
        add(name + "-fresh-huge",
            [=](benchmark::State& s) { measureFresh<Element>(s, inputCount, outputCount, true, run); });
    };

    const std::string pack = "pack/" + type + "/";
#if defined(TRIPACK_HAVE_SSE2)
    addWarm(pack + "floor", square, length, [n](const Element* in, Element* out) {
        floormoves::packFloor(reinterpret_cast<const unsigned char*>(in), sizeof(Element), sizeOf(n),
                              reinterpret_cast<unsigned char*>(out), 1);
    });
#endif
    addWithFresh(pack + "memcpy", length, length, copy(length));
    addShifted(pack + "memcpy16", length);
    add(pack + "stream", [=](benchmark::State& s) { measure<Element>(s, length, length, stream(length)); });
    addWithFresh(pack + "kernel", square, length, [n](const Element* in, Element* out) {
        tripack::packPages(in, out, sizeof(Element), sizeOf(n), 1, tripack::Layout{}, 1);
    });
#if defined(TRIPACK_HAVE_WIDE_X86)
    // The streamed walk every x86-64 processor runs, where this one takes a
    // wider set's.
    if (n >= smallestHugeOrder && tripack::loadedInstructionSet > tripack::InstructionSet::sse2) {
        addWarm(pack + "sse2", square, length, [n](const Element* in, Element* out) {
            tripack::kernels::packPagesOn(tripack::InstructionSet::sse2, in, out, sizeof(Element), sizeOf(n), 1,
                                          tripack::Layout{}, 1);
        });
    }
#endif
    add(pack + "strided", [=](benchmark::State& s) {
        measure<Element>(s, 2 * square, length,
                         [n](const Element* in, Element* out) { tripack::packStrided(in, 2, out, sizeOf(n)); });
    });
    add(pack + "walk", [=](benchmark::State& s) {
        measure<Element>(s, square, length,
                         [n](const Element* in, Element* out) { reference::packBySequentialWalk(in, out, n); });
    });
    add(pack + "lapack", [=](benchmark::State& s) {
        measure<Element>(s, square, length, [n](const Element* in, Element* out) { lapackToPacked(in, out, n); });
    });

    const std::string unpack = "unpack/" + type + "/";
#if defined(TRIPACK_HAVE_SSE2)
    addWarm(unpack + "floor", length, square, unpackFloorOf<Element>(length, square));
#endif
    addWithFresh(unpack + "memcpy", square, square, copy(square));
    addShifted(unpack + "memcpy16", square);
    add(unpack + "stream", [=](benchmark::State& s) { measure<Element>(s, square, square, stream(square)); });
    addWithFresh(unpack + "kernel", length, square, [n](const Element* in, Element* out) {
        tripack::unpackPages(in, out, sizeof(Element), sizeOf(n), 1, tripack::Layout{}, false, nullptr, 1);
    });
    add(unpack + "strided", [=](benchmark::State& s) {
        measure<Element>(s, 2 * length, square,
                         [n](const Element* in, Element* out) { tripack::unpackStrided(in, 2, out, sizeOf(n)); });
    });
    add(unpack + "portable", [=](benchmark::State& s) {
        measure<Element>(s, length, square, [n](const Element* in, Element* out) {
            tripack::pagewalk::unpackPagesBy<tripack::pagewalk::OnePath<tripack::pagewalk::PortablePageMoves>>(
                in, out, sizeof(Element), sizeOf(n), 1, tripack::Layout{}, false, nullptr, 1);
        });
    });
    add(unpack + "lapack", [=](benchmark::State& s) {
        measure<Element>(s, length, square,
                         [n](const Element* in, Element* out) { lapackUnpackAndMirror(in, out, n); });
    });
    // The conversions to and from RFP in the upper triangle, and LAPACK's own.
    const std::string rfp = "rfp/" + type + "/";
    const tripack::RfpConversion conversion{sizeOf(n), sizeOf(n), tripack::Triangle::upper, false, true};
    addWithFresh(rfp + "to-rfp", length, length, [conversion](const Element* in, Element* out) {
        tripack::packedToRfp(tripack::ContiguousReader<Element, Element>{in}, out, conversion, 1);
    });
    add(rfp + "from-rfp", [=](benchmark::State& s) {
        measure<Element>(s, length, length, [conversion](const Element* in, Element* out) {
            tripack::rfpToPacked(in, tripack::ContiguousWriter<Element>{out}, conversion, 1);
        });
    });
    add(rfp + "lapack", [=](benchmark::State& s) {
        measure<Element>(s, length, length, [n](const Element* in, Element* out) { lapackToRfp(in, out, n); });
    });
    if (n <= largestWalkOrder) {
        add(unpack + "walk", [=](benchmark::State& s) {
            measure<Element>(s, length, square,
                             [n](const Element* in, Element* out) { reference::unpackBySequentialWalk(in, out, n); });
        });
    }
}

// Complex double: the widest element the modules unpack.
struct ComplexDouble {
    double real;
    double imaginary;
};

// Unpacking one-, two- and sixteen-byte elements: the kernel against its
// floor, and memcpy.
template <typename Element>
void registerOtherWidthOrder(const std::string& type, std::int32_t n) {
    const std::size_t length = static_cast<std::size_t>(tripack::packedLength(n));
    const std::size_t square = squareOf(n);
    const std::string unpack = "unpack/" + type + "/";
    const auto addWarm = [&](const std::string& name, auto run) {
        benchsupport::addRow(unpack + name, sizeOf(n),
                             [=](benchmark::State& s) { measure<Element>(s, length, square, run); });
        if (n < smallestHugeOrder) return;
        benchsupport::addRow(unpack + name + "-huge", sizeOf(n), [=](benchmark::State& s) {
            measure<Element>(s, length, square, run, benchsupport::Placement::onAdvisedHugePage);
        });
    };
#if defined(TRIPACK_HAVE_SSE2)
    addWarm("floor", unpackFloorOf<Element>(length, square));
#endif
    benchsupport::addRow(unpack + "memcpy", sizeOf(n), [=](benchmark::State& s) {
        measure<Element>(s, square, square, [square](const Element* from, Element* to) {
            std::memcpy(to, from, square * sizeof(Element));
        });
    });
    addWarm("kernel", [n](const Element* in, Element* out) {
        tripack::unpackPages(in, out, sizeof(Element), sizeOf(n), 1, tripack::Layout{}, false, nullptr, 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    for (const std::int32_t n : orders) {
        registerOrder<float>("single", n);
        registerOrder<double>("double", n);
        registerOtherWidthOrder<std::uint8_t>("int8", n);
        registerOtherWidthOrder<std::uint16_t>("int16", n);
        registerOtherWidthOrder<ComplexDouble>("complex-double", n);
        if (n == 4096) {
            registerOrder<float>("single", halfLineOrder(sizeof(float)));
            registerOrder<double>("double", halfLineOrder(sizeof(double)));
            registerOtherWidthOrder<std::uint8_t>("int8", halfLineOrder(1));
            registerOtherWidthOrder<std::uint16_t>("int16", halfLineOrder(2));
            registerOtherWidthOrder<ComplexDouble>("complex-double", halfLineOrder(sizeof(ComplexDouble)));
        }
    }
    return benchsupport::runRows(argc, argv);
}
