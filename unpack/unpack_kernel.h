// The unpack kernel: a packed vector into the full symmetric matrix.
//
// They produce exactly what the element-by-element walks produce; only the
// order in which elements are visited differs, and no caller can see it. Every
// element is moved as a bit pattern (memcpy or SSE2 moves and shuffles, never
// floating-point arithmetic).
//
// Unpacking is the costly direction: the mirror of packed column j runs along
// row j of the output, n elements apart, so an element-by-element walk misses
// cache and TLB on almost every store. The kernel cuts the packed triangle
// into tiles of one cache line by one cache line of elements and walks them
// in strips of several tile rows. Each tile is read once: its runs are stored
// down their own output columns (upper triangle) and, transposed in
// registers, down the columns of the strip (lower triangle). The packed runs
// of the block columns ahead are prefetched. Strip and tile sizes and the
// prefetch distance were chosen with bench/kernel_bench.
#ifndef TRIPACK_UNPACK_KERNEL_H
#define TRIPACK_UNPACK_KERNEL_H

#include "packed_layout.h"
#include "vector_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tripack {

template <typename Element>
inline constexpr std::int32_t tileEdge = static_cast<std::int32_t>(64 / sizeof(Element));

namespace kernels {

// The elements of packed column `column` at rows firstRow .. firstRow +
// length - 1: stored down output column `column` and along output row
// `column`. Used where a strip has no full tile.
template <typename Element>
inline void copyRunBothWays(const Element* packed, Element* full, std::int32_t order,
                            std::int32_t firstRow, std::int32_t column, std::int32_t length) {
    const Element* run = packed + packedLength(column) + firstRow;
    copyElements(run, full + columnMajorIndex(firstRow, column, order), length);
    for (std::int32_t i = 0; i < length; ++i) {
        copyElements(run + i, full + columnMajorIndex(column, firstRow + i, order), 1);
    }
}

namespace portable {

// One full tile: packed columns firstColumn .. firstColumn + edge - 1 at rows
// firstRow .. firstRow + edge - 1, stored to both triangles.
template <typename Element>
inline void copyTile(const Element* packed, Element* full, std::int32_t order,
                     std::int32_t firstRow, std::int32_t firstColumn) {
    for (std::int32_t k = 0; k < tileEdge<Element>; ++k) {
        copyRunBothWays(packed, full, order, firstRow, firstColumn + k, tileEdge<Element>);
    }
}

}  // namespace portable

#if defined(TRIPACK_HAVE_SSE2)
namespace sse2 {

// Where a tile's transposed runs go: straight down the output columns of the
// strip. The streaming walk below stages them instead.
template <typename Element>
struct OutputColumns {
    Element* full;
    std::int32_t order;
    Element* runAt(std::int32_t outputColumn, std::int32_t firstRow) const {
        return full + columnMajorIndex(firstRow, outputColumn, order);
    }
};

// Loads four runs of four, stores them down their own columns, transposes
// them in registers, and stores the result down four columns of the strip.
template <typename Mirror>
inline void copyBlock4x4(const float* const runs[4], float* full, std::int32_t order,
                         std::int32_t firstRow, std::int32_t firstColumn, std::int32_t offset,
                         const Mirror& mirror) {
    __m128 r0 = _mm_loadu_ps(runs[0] + offset);
    __m128 r1 = _mm_loadu_ps(runs[1] + offset);
    __m128 r2 = _mm_loadu_ps(runs[2] + offset);
    __m128 r3 = _mm_loadu_ps(runs[3] + offset);
    const std::int32_t row = firstRow + offset;
    _mm_storeu_ps(full + columnMajorIndex(row, firstColumn + 0, order), r0);
    _mm_storeu_ps(full + columnMajorIndex(row, firstColumn + 1, order), r1);
    _mm_storeu_ps(full + columnMajorIndex(row, firstColumn + 2, order), r2);
    _mm_storeu_ps(full + columnMajorIndex(row, firstColumn + 3, order), r3);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(mirror.runAt(row + 0, firstColumn), r0);
    _mm_storeu_ps(mirror.runAt(row + 1, firstColumn), r1);
    _mm_storeu_ps(mirror.runAt(row + 2, firstColumn), r2);
    _mm_storeu_ps(mirror.runAt(row + 3, firstColumn), r3);
}

template <typename Mirror>
inline void copyBlock2x2(const double* const runs[2], double* full, std::int32_t order,
                         std::int32_t firstRow, std::int32_t firstColumn, std::int32_t offset,
                         const Mirror& mirror) {
    const __m128d r0 = _mm_loadu_pd(runs[0] + offset);
    const __m128d r1 = _mm_loadu_pd(runs[1] + offset);
    const std::int32_t row = firstRow + offset;
    _mm_storeu_pd(full + columnMajorIndex(row, firstColumn + 0, order), r0);
    _mm_storeu_pd(full + columnMajorIndex(row, firstColumn + 1, order), r1);
    _mm_storeu_pd(mirror.runAt(row + 0, firstColumn), _mm_unpacklo_pd(r0, r1));
    _mm_storeu_pd(mirror.runAt(row + 1, firstColumn), _mm_unpackhi_pd(r0, r1));
}

template <typename Element, typename Mirror>
inline void copyTileMirroredTo(const Element* packed, Element* full, std::int32_t order,
                               std::int32_t firstRow, std::int32_t firstColumn, const Mirror& mirror) {
    constexpr std::int32_t lanes = 16 / static_cast<std::int32_t>(sizeof(Element));
    for (std::int32_t group = 0; group < tileEdge<Element>; group += lanes) {
        const Element* runs[lanes];
        for (std::int32_t k = 0; k < lanes; ++k) {
            runs[k] = packed + packedLength(firstColumn + group + k) + firstRow;
        }
        for (std::int32_t offset = 0; offset < tileEdge<Element>; offset += lanes) {
            if constexpr (lanes == 4) {
                copyBlock4x4(runs, full, order, firstRow, firstColumn + group, offset, mirror);
            } else {
                copyBlock2x2(runs, full, order, firstRow, firstColumn + group, offset, mirror);
            }
        }
    }
}

// Kept out of line: inlined into the strip walk, the compiler's unrolling
// made the double path about 15% slower in bench/kernel_bench.
template <typename Element>
TRIPACK_NOINLINE void copyTile(const Element* packed, Element* full, std::int32_t order,
                               std::int32_t firstRow, std::int32_t firstColumn) {
    copyTileMirroredTo(packed, full, order, firstRow, firstColumn, OutputColumns<Element>{full, order});
}

}  // namespace sse2
#endif  // TRIPACK_HAVE_SSE2

// Rows of packed columns that one strip covers: several tile edges, so that
// each visit to an output column or a packed column moves a few cache lines
// at once rather than one, which keeps page-table walks rare.
#ifndef TRIPACK_STRIP_BYTES
#define TRIPACK_STRIP_BYTES 512
#endif
template <typename Element>
inline constexpr std::int32_t stripRows = static_cast<std::int32_t>(TRIPACK_STRIP_BYTES / sizeof(Element));
static_assert(TRIPACK_STRIP_BYTES % 64 == 0, "a strip is a whole number of tiles");

// The packed columns firstColumn .. firstColumn + edge - 1 (fewer at the
// last block) at rows firstRow .. firstRow + edge - 1, where the tile meets
// the diagonal or the matrix edge: element runs, clipped to the triangle.
template <typename Element>
inline void copyPartialTile(const Element* packed, Element* full, std::int32_t order,
                            std::int32_t firstRow, std::int32_t firstColumn) {
    const std::int32_t lastColumn = std::min(firstColumn + tileEdge<Element>, order);
    for (std::int32_t column = firstColumn; column < lastColumn; ++column) {
        const std::int32_t endRow = std::min(firstRow + tileEdge<Element>, column + 1);
        copyRunBothWays(packed, full, order, firstRow, column, endRow - firstRow);
    }
}

// Block columns a strip asks the cache for ahead of the one it copies.
#ifndef TRIPACK_PREFETCH_BLOCKS
#define TRIPACK_PREFETCH_BLOCKS 2
#endif

inline void prefetchForRead(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address, 0, 3);
#else
    static_cast<void>(address);
#endif
}

// Each block column of a strip reads one short run from each of its packed
// columns, a page or more apart: too many streams for the hardware to
// predict, so the walk names the runs it reads next. Only addresses inside the
// triangle's runs are named.
template <typename Element>
inline void prefetchBlockColumn(const Element* packed, std::int32_t order, std::int32_t strip,
                                std::int32_t stripEnd, std::int32_t column) {
    constexpr std::int32_t edge = tileEdge<Element>;
    if (column + edge > order) return;
    const std::int32_t endRow = std::min(stripEnd, column);
    for (std::int32_t k = 0; k < edge; ++k) {
        const Element* run = packed + packedLength(column + k);
        for (std::int32_t row = strip; row < endRow; row += edge) prefetchForRead(run + row);
    }
}

// Hooks let a walk finish what its tile copies leave staged.
struct NoStripHooks {
    void beginStrip(std::int32_t, std::int32_t) {}
    void endBlockColumn(std::int32_t) {}
    void endStrip() {}
};

// The strip walk, with the tile copy of one path. The packed triangle is cut
// into edge-by-edge tiles at block rows q <= block columns r; strip s covers
// block rows s .. s + stripRows - 1 of every block column from s on, so each
// packed column and each output column is visited once per strip.
template <typename Element, typename TileCopy, typename Hooks = NoStripHooks>
void unpackByStrips(const Element* packed, Element* full, std::int32_t order, TileCopy copyTile,
                    Hooks&& hooks = Hooks{}) {
    constexpr std::int32_t edge = tileEdge<Element>;
    constexpr std::int32_t rows = stripRows<Element>;
    for (std::int32_t strip = 0; strip < order; strip += rows) {
        const std::int32_t stripEnd = std::min(strip + rows, order);
        hooks.beginStrip(strip, stripEnd);
        for (std::int32_t column = strip; column < order; column += edge) {
            prefetchBlockColumn(packed, order, strip, stripEnd,
                                column + TRIPACK_PREFETCH_BLOCKS * edge);
            const bool fullWidth = column + edge <= order;
            const std::int32_t endRow = std::min(stripEnd, column + edge);
            for (std::int32_t row = strip; row < endRow; row += edge) {
                if (fullWidth && row < column) {
                    copyTile(packed, full, order, row, column);
                } else {
                    copyPartialTile(packed, full, order, row, column);
                }
            }
            hooks.endBlockColumn(column);
        }
        hooks.endStrip();
    }
}

template <typename Element>
void unpackPortable(const Element* packed, Element* full, std::int32_t order) {
    unpackByStrips(packed, full, order, portable::copyTile<Element>);
}

#if defined(TRIPACK_HAVE_SSE2)
template <typename Element>
void unpackSse2(const Element* packed, Element* full, std::int32_t order) {
    unpackByStrips(packed, full, order, sse2::copyTile<Element>);
}

namespace sse2 {

// The strip walk with the mirror half written as whole, aligned cache lines
// through non-temporal stores, which skip reading each line before it is
// overwritten. The lines of an output column start wherever its address
// falls, so a block column's run for that column straddles two lines. Each
// strip column keeps the runs of the previous and of the current block column
// side by side; the line that ends inside the current run is cut from the
// pair and streamed out. The first run of each column, which shares a line
// with the diagonal tile, and the rest of the last run go out as ordinary
// stores. The pairs take a few kilobytes on the stack.
template <typename Element>
class LineStreamer {
public:
    static constexpr std::int32_t edge = tileEdge<Element>;
    static constexpr std::int32_t rows = stripRows<Element>;

    LineStreamer(Element* full, std::int32_t order)
        : full_(full), order_(order), lastFullBlock_(order - order % edge - edge) {}

    struct StagedColumns {
        Element (*pairs)[2 * edge];
        std::int32_t firstColumn;
        std::int32_t blockColumn;
        Element* runAt(std::int32_t outputColumn, std::int32_t firstRow) const {
            return pairs[outputColumn - firstColumn] + edge + (firstRow - blockColumn);
        }
    };

    void copyTile(const Element* packed, Element* full, std::int32_t order, std::int32_t firstRow,
                  std::int32_t firstColumn) {
        copyTileMirroredTo(packed, full, order, firstRow, firstColumn, StagedColumns{pairs_, strip_, firstColumn});
    }

    void beginStrip(std::int32_t strip, std::int32_t stripEnd) {
        strip_ = strip;
        stripEnd_ = stripEnd;
        for (std::int32_t column = strip; column < stripEnd; ++column) {
            const auto address = reinterpret_cast<std::uintptr_t>(full_ + columnMajorIndex(0, column, order_));
            shifts_[column - strip] = static_cast<std::int32_t>(address % 64 / sizeof(Element));
        }
    }

    // Strip columns above blockColumn have a full tile in it, staged.
    void endBlockColumn(std::int32_t blockColumn) {
        if (blockColumn > lastFullBlock_) return;
        for (std::int32_t column = strip_; column < std::min(stripEnd_, blockColumn); ++column) {
            Element* pair = pairs_[column - strip_];
            const std::int32_t shift = shifts_[column - strip_];
            Element* run = full_ + columnMajorIndex(blockColumn, column, order_);
            if (blockColumn == column - column % edge + edge) {
                copyElements(pair + edge, run, edge - shift);
            } else {
                streamLine(pair + edge - shift, run - shift);
            }
            std::memcpy(pair, pair + edge, 64);
        }
    }

    void endStrip() {
        if (lastFullBlock_ < 0) return;
        const std::int32_t end = lastFullBlock_ + edge;
        for (std::int32_t column = strip_; column < std::min(stripEnd_, lastFullBlock_); ++column) {
            const std::int32_t shift = shifts_[column - strip_];
            copyElements(pairs_[column - strip_] + edge - shift,
                         full_ + columnMajorIndex(end - shift, column, order_), shift);
        }
    }

private:
    static void streamLine(const Element* from, Element* to) {
        const auto* source = reinterpret_cast<const __m128i*>(from);
        auto* target = reinterpret_cast<__m128i*>(to);
        for (int piece = 0; piece < 4; ++piece) _mm_stream_si128(target + piece, _mm_loadu_si128(source + piece));
    }

    Element* full_;
    std::int32_t order_;
    std::int32_t lastFullBlock_;
    std::int32_t strip_ = 0;
    std::int32_t stripEnd_ = 0;
    alignas(64) Element pairs_[rows][2 * edge];
    std::int32_t shifts_[rows];
};

}  // namespace sse2

template <typename Element>
void unpackStreamingLines(const Element* packed, Element* full, std::int32_t order) {
    sse2::LineStreamer<Element> streamer(full, order);
    unpackByStrips(
        packed, full, order,
        [&streamer](const Element* from, Element* to, std::int32_t n, std::int32_t row, std::int32_t column) {
            streamer.copyTile(from, to, n, row, column);
        },
        streamer);
    _mm_sfence();
}
#endif

}  // namespace kernels

// Streams the unpacked output's mirror half from this many bytes on; 0 never
// does. Off by default: on the machines measured so far, the lines a strip
// streams land a page apart, and that costs more than the reads the ordinary
// stores make (bench/kernel_bench's "streamed" rows).
#ifndef TRIPACK_UNPACK_STREAMING_BYTES
#define TRIPACK_UNPACK_STREAMING_BYTES 0
#endif

// Fills the n-by-n column-major matrix `full` with the symmetric matrix whose
// upper triangle `packed` holds: every packed element is read once and stored
// to (k, j) and to its mirror (j, k).
template <typename Element>
void unpackSymmetric(const Element* packed, Element* full, std::int32_t order) {
#if defined(TRIPACK_HAVE_SSE2)
#if TRIPACK_UNPACK_STREAMING_BYTES > 0
    const auto bytes = static_cast<std::size_t>(order) * static_cast<std::size_t>(order) * sizeof(Element);
    if (bytes >= TRIPACK_UNPACK_STREAMING_BYTES) {
        kernels::unpackStreamingLines(packed, full, order);
        return;
    }
#endif
    kernels::unpackSse2(packed, full, order);
#else
    kernels::unpackPortable(packed, full, order);
#endif
}

// The same unpack for a packed vector whose elements lie `stride` apart (the
// real parts of interleaved complex data, read in place): each column's run
// is copied down its output column, and the mirror half is filled from the
// finished upper half by blocks, so no pass strides across whole rows.
template <typename Element>
void unpackSymmetricStrided(const Element* packed, std::ptrdiff_t stride, Element* full,
                            std::int32_t order) {
    std::size_t position = 0;
    for (std::int32_t column = 0; column < order; ++column) {
        Element* to = full + columnMajorIndex(0, column, order);
        for (std::int32_t row = 0; row <= column; ++row) {
            copyElements(packed + static_cast<std::ptrdiff_t>(position++) * stride, to + row, 1);
        }
    }
    constexpr std::int32_t block = 32;
    for (std::int32_t firstColumn = 0; firstColumn < order; firstColumn += block) {
        for (std::int32_t firstRow = firstColumn; firstRow < order; firstRow += block) {
            for (std::int32_t column = firstColumn; column < std::min(firstColumn + block, order); ++column) {
                for (std::int32_t row = std::max(firstRow, column + 1); row < std::min(firstRow + block, order); ++row) {
                    copyElements(full + columnMajorIndex(column, row, order),
                                 full + columnMajorIndex(row, column, order), 1);
                }
            }
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_KERNEL_H
