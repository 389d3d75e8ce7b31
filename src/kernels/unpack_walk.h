// The general unpack kernel: each column of a T-by-K packed array into a
// full n-by-n page, in any layout of packed_layout.h, for elements of 1, 2,
// 4, 8 or 16 bytes, moved as bytes.
//
// The mirror of a kept element is the element itself, or, for Hermitian
// pages, the element with its top bit flipped: on a little-endian machine the
// sign of the imaginary part of an interleaved complex element, or the sign
// of each element of a separate imaginary array. Without the diagonal in the
// layout, every diagonal element is `diagonalValue`, `width` bytes.
//
// Every width and layout takes the band walk of unpack_bands.h, with the
// moves of unpack_moves.h and unpack_wide_moves.h for the instruction set
// the module found when it loaded (AVX-512, AVX2 or SSE2 where the output
// lies on the elements' grid, NEON on ARM64, the portable ones elsewhere).
//
// Threads take ranges of a page's bands, of about equal work, from a shared
// count; every range writes the same output elements whichever thread takes
// it, so the result is the same for any thread count.
#ifndef TRIPACK_UNPACK_PAGES_H
#define TRIPACK_UNPACK_PAGES_H

#include "kernels/packed_layout.h"
#include "kernels/page_kernels.h"
#include "kernels/parallel_ranges.h"
#include "kernels/unpack_bands.h"
#include "kernels/unpack_wide_moves.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

// Bands firstBand .. endBand - 1 of one page.
using BandRunner = void (*)(const PageWalk& page, std::size_t firstBand, std::size_t endBand);

template <typename Moves, std::size_t width>
void walkBands(const PageWalk& page, std::size_t firstBand, std::size_t endBand) {
    BandWalk<Moves, width> walk(page);
    walk.walk(firstBand, endBand);
    Moves::finish();
}

#if defined(TRIPACK_HAVE_WIDE_X86)
// GCC 12 takes the undefined pass-through operand of some AVX-512
// intrinsics for an uninitialised variable once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <std::size_t width>
TRIPACK_AVX2_WALK void walkBandsAvx2(const PageWalk& page, std::size_t firstBand, std::size_t endBand) {
    walkBands<Avx2PageMoves<width>, width>(page, firstBand, endBand);
}
template <std::size_t width>
TRIPACK_AVX512_WALK void walkBandsAvx512(const PageWalk& page, std::size_t firstBand, std::size_t endBand) {
    walkBands<Avx512PageMoves<width>, width>(page, firstBand, endBand);
}
#pragma GCC diagnostic pop
#endif

// The walk of an instruction set the build has; the portable one for any
// other.
template <std::size_t width>
BandRunner bandRunnerOf(InstructionSet set) {
    switch (set) {
#if defined(TRIPACK_HAVE_WIDE_X86)
        case InstructionSet::avx512: return walkBandsAvx512<width>;
        case InstructionSet::avx2: return walkBandsAvx2<width>;
#endif
#if defined(TRIPACK_HAVE_SSE2)
        case InstructionSet::sse2: return walkBands<Sse2PageMoves<width>, width>;
#endif
#if defined(TRIPACK_HAVE_NEON)
        case InstructionSet::neon: return walkBands<NeonPageMoves<width>, width>;
#endif
        default: return walkBands<PortablePageMoves<width>, width>;
    }
}

// A page's bands cut into `count` ranges of about equal work: a band's
// tiles run over the rows above it (upper) or below it (lower).
struct BandRanges {
    static constexpr std::size_t most = std::size_t{fillThreadLimit} * unpackClaimsPerThread;
    std::size_t count = 0;
    std::size_t ends[most] = {};

    BandRanges(std::size_t bands, bool upper, std::size_t wanted) {
        const auto work = [bands, upper](std::size_t band) { return upper ? band + 1 : bands - band; };
        const std::size_t total = bands * (bands + 1) / 2;
        const std::size_t ranges = std::clamp<std::size_t>(wanted, 1, std::min(bands, most));
        std::size_t done = 0;
        for (std::size_t band = 0; band < bands; ++band) {
            done += work(band);
            // A range ends where its share of the work is done.
            if (done * ranges >= (count + 1) * total) ends[count++] = band + 1;
        }
    }
    std::size_t first(std::size_t range) const { return range == 0 ? 0 : ends[range - 1]; }
};

template <std::size_t width>
void unpackBands(BandRunner runner, const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
    const std::size_t order = page.order;
    const std::size_t bands = (order + Band<width>::columns - 1) / Band<width>::columns;
    const std::size_t spread = std::size_t{threads} * unpackClaimsPerThread;
    const BandRanges ranges(bands, page.upper(), threads > 1 ? (spread + pages - 1) / pages : 1);
    const std::size_t items = ranges.count * pages;
    std::atomic<std::size_t> next{0};
    const auto used =
        static_cast<unsigned>(std::clamp<std::size_t>(std::min<std::size_t>(threads, items), 1, fillThreadLimit));
    runRanges(used, [&](unsigned) {
        for (std::size_t item = next.fetch_add(1, std::memory_order_relaxed); item < items;
             item = next.fetch_add(1, std::memory_order_relaxed)) {
            PageWalk own = page;
            const std::size_t pageIndex = item / ranges.count;
            const std::size_t range = item % ranges.count;
            own.packed = page.packed + pageIndex * length * width;
            own.full = page.full + pageIndex * order * order * width;
            runner(own, ranges.first(range), ranges.ends[range]);
        }
    });
}

// The walk of one instruction set, on the portable one where the output
// does not lie on the elements' grid, which the streamed lines need.
struct SetPath {
    InstructionSet set;
    template <std::size_t width>
    void unpack(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) const {
        const bool streams = set != InstructionSet::portable && set != InstructionSet::neon;
        const bool onGrid = reinterpret_cast<std::uintptr_t>(page.full) % std::min<std::size_t>(width, 16) == 0;
        const InstructionSet taken = streams && !onGrid ? InstructionSet::portable : set;
        unpackBands<width>(bandRunnerOf<width>(taken), page, length, pages, threads);
    }
};

// One set of moves whatever the output, for the benchmarks.
template <template <std::size_t> class Moves>
struct OnePath {
    template <std::size_t width>
    void unpack(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) const {
        unpackBands<width>(walkBands<Moves<width>, width>, page, length, pages, threads);
    }
};

// The element walk that defines the results, for the widths and orders no
// other walk takes.
inline void unpackByElements(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                             Layout layout, bool conjugateMirror, const void* diagonalValue) {
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const auto* from = static_cast<const unsigned char*>(packed);
    auto* to = static_cast<unsigned char*>(full);
    for (std::size_t page = 0; page < pages; ++page) {
        const unsigned char* pageFrom = from + page * length * width;
        unsigned char* pageTo = to + page * order * order * width;
        for (std::size_t column = 0; column < order; ++column) {
            for (std::size_t row = 0; row < order; ++row) {
                unsigned char* element = pageTo + (column * order + row) * width;
                if (isStored(row, column, order, layout)) {
                    std::memcpy(element, pageFrom + storedPosition(row, column, order, layout) * width, width);
                } else if (row == column) {
                    std::memcpy(element, diagonalValue, width);
                } else {
                    std::memcpy(element, pageFrom + storedPosition(column, row, order, layout) * width, width);
                    if (conjugateMirror) element[width - 1] ^= 0x80u;
                }
            }
        }
    }
}

// unpackPages on the paths `path` chooses.
template <typename Path>
void unpackPagesWith(const Path& path, const void* packed, void* full, std::size_t width, std::size_t order,
                     std::size_t pages, Layout layout, bool conjugateMirror, const void* diagonalValue,
                     unsigned threads) {
    if (order == 0 || pages == 0) return;
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const bool walkedWidth = width == 1 || width == 2 || width == 4 || width == 8 || width == 16;
    if (!walkedWidth) {
        unpackByElements(packed, full, width, order, pages, layout, conjugateMirror, diagonalValue);
        return;
    }
    const PageWalk page{static_cast<const unsigned char*>(packed),
                        static_cast<unsigned char*>(full),
                        order,
                        layout,
                        static_cast<unsigned char>(conjugateMirror ? 0x80u : 0u),
                        static_cast<const unsigned char*>(diagonalValue)};
    switch (width) {
        case 1: path.template unpack<1>(page, length, pages, threads); break;
        case 2: path.template unpack<2>(page, length, pages, threads); break;
        case 4: path.template unpack<4>(page, length, pages, threads); break;
        case 8: path.template unpack<8>(page, length, pages, threads); break;
        default: path.template unpack<16>(page, length, pages, threads); break;
    }
}

template <typename Path>
void unpackPagesBy(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                   Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    unpackPagesWith(Path{}, packed, full, width, order, pages, layout, conjugateMirror, diagonalValue, threads);
}

// unpackPages on the walk of `set`, for the tests to take each set the
// processor runs.
void unpackPagesOn(InstructionSet set, const void* packed, void* full, std::size_t width, std::size_t order,
                   std::size_t pages, Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads);

}  // namespace pagewalk

}  // namespace tripack

#endif  // TRIPACK_UNPACK_PAGES_H
