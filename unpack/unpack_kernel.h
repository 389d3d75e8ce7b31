// The unpack kernel: a packed vector into the full symmetric matrix.
//
// It produces exactly what the element-by-element walk produces; only the
// order of the stores differs, and no caller can see it. Elements move as bit
// patterns (memcpy, SSE2 or NEON moves and shuffles, never floating-point
// arithmetic).
//
// Output column c holds packed column c in rows 0..c and, below the diagonal,
// element c of each packed column to its right. The walk goes through the
// packed vector in bands of consecutive columns, 256 bytes of rows high, and
// each band gives its rows to every output column:
//   - the band's own columns, down to their diagonals, are copied straight
//     from their packed columns, one sequential stream each;
//   - the columns to the left take the band's rows from its packed columns
//     side by side: a line of each, transposed in registers into a small
//     staging block, then streamed out as one short run per output column.
// So the packed columns are read as a few dozen sequential streams, with
// their lines asked for ahead, and every output line is stored once; the
// scattered side is the writes, which wait for nothing. Each output column
// is written top to bottom as the bands pass.
//
// Columns start anywhere within a line when n is odd, so each column counts
// its lines from its own first line boundary: a band writes the lines of a
// column whose last row lies in it, reading the line of rows above it that
// they may start in. Only the line a column shares with the previous column
// and the partial line at its end take ordinary stores. On x86-64 the whole
// lines go out as non-temporal stores, which skip reading each output line
// before it is overwritten.
#ifndef TRIPACK_UNPACK_KERNEL_H
#define TRIPACK_UNPACK_KERNEL_H

#include "packed_layout.h"
#include "vector_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace kernels {

// Elements per cache line.
template <typename Element>
inline constexpr std::int32_t lineElements = static_cast<std::int32_t>(64 / sizeof(Element));

inline std::ptrdiff_t packedStart(std::int32_t column) {
    const auto c = static_cast<std::ptrdiff_t>(column);
    return c * (c + 1) / 2;
}

// Elements between the start of the line holding `at` and `at` itself.
template <typename Element>
inline std::int32_t offsetInLine(const Element* at) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(at) % 64 / sizeof(Element));
}

// GCC deletes a loop whose body is only prefetch intrinsics (it may assume
// the loop finishes and sees nothing else in it), so with GCC and Clang the
// prefetch is a volatile asm statement, which no pass removes.
inline void prefetchToL2(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__ volatile("prefetcht1 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__ volatile("prfm pldl2keep, %0" : : "Q"(*static_cast<const char*>(address)));
#elif defined(TRIPACK_HAVE_SSE2)
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T1);
#elif defined(__GNUC__)
    __builtin_prefetch(address, 0, 2);
#else
    static_cast<void>(address);
#endif
}

// Every line holding part of `bytes` bytes from `first`.
inline void prefetchBytes(const void* first, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    const std::uintptr_t end = start + bytes;
    for (std::uintptr_t line = start - start % 64; line < end; line += 64) {
        prefetchToL2(reinterpret_cast<const void*>(line));
    }
}

// The moves of one path. Each reads the packed vector through positions (so
// that a strided source fits the same walk) and provides:
//   storeLine(from, to)           one whole, aligned output line from staging
//   storePackedLine(p, to)        the same from packed positions p ...
//   copyPacked(p, to, count)      ordinary copy of packed positions p ...
//   stageMirror(...)              runs of packed columns, transposed
//   prefetchPacked(p, count)
//   finish()
// stageMirror(firstRun, runs, firstColumn, columns, to, toStride) copies
// packed element (firstColumn + j, firstRun + i) to to[j * toStride + i].

// Scalar moves with ordinary stores, reading packed position p at
// packed[p * stride].
template <typename Element>
struct PortableMoves {
    const Element* packed;
    std::ptrdiff_t stride;

    const Element* at(std::ptrdiff_t position) const { return packed + position * stride; }

    static void storeLine(const Element* from, Element* to) {
        copyElements(from, to, lineElements<Element>);
    }
    void storePackedLine(std::ptrdiff_t position, Element* to) const {
        copyPacked(position, to, lineElements<Element>);
    }
    void copyPacked(std::ptrdiff_t position, Element* to, std::int32_t count) const {
        if (stride == 1) {
            copyElements(at(position), to, count);
            return;
        }
        for (std::int32_t i = 0; i < count; ++i) copyElements(at(position + i), to + i, 1);
    }
    void stageMirror(std::int32_t firstRun, std::int32_t runs, std::int32_t firstColumn, std::int32_t columns,
                     Element* to, std::int32_t toStride) const {
        std::ptrdiff_t run = packedStart(firstRun) + firstColumn;
        for (std::int32_t i = 0; i < runs; ++i) {
            for (std::int32_t j = 0; j < columns; ++j) copyElements(at(run + j), to + j * toStride + i, 1);
            run += firstRun + i + 1;
        }
    }
    void prefetchPacked(std::ptrdiff_t position, std::int32_t count) const {
        prefetchBytes(at(position), static_cast<std::size_t>(count) * static_cast<std::size_t>(stride) * sizeof(Element));
    }
    static void finish() {}
};

// Shared by the vector paths, which read the packed vector in place.
template <typename Element>
struct ContiguousPacked {
    const Element* packed;

    void copyPacked(std::ptrdiff_t position, Element* to, std::int32_t count) const {
        copyElements(packed + position, to, count);
    }
    void prefetchPacked(std::ptrdiff_t position, std::int32_t count) const {
        prefetchBytes(packed + position, static_cast<std::size_t>(count) * sizeof(Element));
    }
};

// The element-by-element remainder of a stageMirror rectangle that the
// vector blocks leave: rows firstRow.. of columns 0..columns and all rows of
// columns firstColumn...
template <typename Element>
inline void stageMirrorRemainder(const Element* packed, std::int32_t firstRun, std::int32_t runs,
                                 std::int32_t firstColumn, std::int32_t columns, Element* to,
                                 std::int32_t toStride, std::int32_t blockRows, std::int32_t blockColumns) {
    std::ptrdiff_t run = packedStart(firstRun) + firstColumn;
    for (std::int32_t i = 0; i < runs; ++i) {
        const std::int32_t from = i < blockRows ? blockColumns : 0;
        for (std::int32_t j = from; j < columns; ++j) copyElements(packed + run + j, to + j * toStride + i, 1);
        run += firstRun + i + 1;
    }
}

// stageMirror for the vector paths: whole blocks of 16-byte runs through the
// path's Moves::transposeBlock, the rest element by element.
template <typename Moves, typename Element>
void stageMirrorBlocks(const Element* packed, std::int32_t firstRun, std::int32_t runs, std::int32_t firstColumn,
                       std::int32_t columns, Element* to, std::int32_t toStride) {
    constexpr std::int32_t lanes = static_cast<std::int32_t>(16 / sizeof(Element));
    const std::int32_t blockRows = runs - runs % lanes;
    const std::int32_t blockColumns = columns - columns % lanes;
    std::ptrdiff_t run = packedStart(firstRun) + firstColumn;
    for (std::int32_t i = 0; i < blockRows; i += lanes) {
        const Element* first = packed + run;
        for (std::int32_t j = 0; j < blockColumns; j += lanes) {
            Moves::transposeBlock(first + j, firstRun + i, to + j * toStride + i, toStride);
        }
        for (std::int32_t k = 0; k < lanes; ++k) run += firstRun + i + k + 1;
    }
    stageMirrorRemainder(packed, firstRun, runs, firstColumn, columns, to, toStride, blockRows, blockColumns);
}

#if defined(TRIPACK_HAVE_SSE2)
template <typename Element>
struct Sse2Moves : ContiguousPacked<Element> {
    using ContiguousPacked<Element>::packed;

    // Non-temporal: the output is far larger than what stays cached, and a
    // whole line written this way is never read first.
    static void storeLine(const Element* from, Element* to) {
        streamLine(from, to);
    }
    void storePackedLine(std::ptrdiff_t position, Element* to) const { storeLine(packed + position, to); }

    void stageMirror(std::int32_t firstRun, std::int32_t runs, std::int32_t firstColumn, std::int32_t columns,
                     Element* to, std::int32_t toStride) const {
        stageMirrorBlocks<Sse2Moves>(packed, firstRun, runs, firstColumn, columns, to, toStride);
    }

    static void finish() { _mm_sfence(); }

    template <typename Moves, typename E>
    friend void stageMirrorBlocks(const E*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, E*, std::int32_t);

private:
    // Runs of packed columns r .. r + 3 (the first starting at `run`), four
    // elements each, into four staged columns.
    static void transposeBlock(const float* run, std::int32_t r, float* to, std::int32_t toStride) {
        const float* run1 = run + r + 1;
        const float* run2 = run1 + r + 2;
        const float* run3 = run2 + r + 3;
        __m128 a = _mm_loadu_ps(run);
        __m128 b = _mm_loadu_ps(run1);
        __m128 c = _mm_loadu_ps(run2);
        __m128 d = _mm_loadu_ps(run3);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(to, a);
        _mm_storeu_ps(to + toStride, b);
        _mm_storeu_ps(to + 2 * toStride, c);
        _mm_storeu_ps(to + 3 * toStride, d);
    }
    static void transposeBlock(const double* run, std::int32_t r, double* to, std::int32_t toStride) {
        const __m128d a = _mm_loadu_pd(run);
        const __m128d b = _mm_loadu_pd(run + r + 1);
        _mm_storeu_pd(to, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(to + toStride, _mm_unpackhi_pd(a, b));
    }
};
#endif  // TRIPACK_HAVE_SSE2

#if defined(TRIPACK_HAVE_NEON)
template <typename Element>
struct NeonMoves : ContiguousPacked<Element> {
    using ContiguousPacked<Element>::packed;

    static void storeLine(const Element* from, Element* to) { copyElements(from, to, lineElements<Element>); }
    void storePackedLine(std::ptrdiff_t position, Element* to) const { storeLine(packed + position, to); }

    void stageMirror(std::int32_t firstRun, std::int32_t runs, std::int32_t firstColumn, std::int32_t columns,
                     Element* to, std::int32_t toStride) const {
        stageMirrorBlocks<NeonMoves>(packed, firstRun, runs, firstColumn, columns, to, toStride);
    }

    static void finish() {}

    template <typename Moves, typename E>
    friend void stageMirrorBlocks(const E*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, E*, std::int32_t);

private:
    static void transposeBlock(const float* run, std::int32_t r, float* to, std::int32_t toStride) {
        const float* run1 = run + r + 1;
        const float* run2 = run1 + r + 2;
        const float* run3 = run2 + r + 3;
        const float32x4x2_t ab = vtrnq_f32(vld1q_f32(run), vld1q_f32(run1));
        const float32x4x2_t cd = vtrnq_f32(vld1q_f32(run2), vld1q_f32(run3));
        vst1q_f32(to, vcombine_f32(vget_low_f32(ab.val[0]), vget_low_f32(cd.val[0])));
        vst1q_f32(to + toStride, vcombine_f32(vget_low_f32(ab.val[1]), vget_low_f32(cd.val[1])));
        vst1q_f32(to + 2 * toStride, vcombine_f32(vget_high_f32(ab.val[0]), vget_high_f32(cd.val[0])));
        vst1q_f32(to + 3 * toStride, vcombine_f32(vget_high_f32(ab.val[1]), vget_high_f32(cd.val[1])));
    }
    static void transposeBlock(const double* run, std::int32_t r, double* to, std::int32_t toStride) {
        const float64x2_t a = vld1q_f64(run);
        const float64x2_t b = vld1q_f64(run + r + 1);
        vst1q_f64(to, vzip1q_f64(a, b));
        vst1q_f64(to + toStride, vzip2q_f64(a, b));
    }
};
#endif  // TRIPACK_HAVE_NEON

// Rows of one output column, read from the packed vector (row r at position
// start + r) or from a staged column (row r at data[r - firstRow]).
template <typename Moves>
struct PackedRows {
    const Moves& moves;
    std::ptrdiff_t start;
    template <typename Element>
    void storeLine(std::int32_t row, Element* to) const { moves.storePackedLine(start + row, to); }
    template <typename Element>
    void copy(std::int32_t row, Element* to, std::int32_t count) const { moves.copyPacked(start + row, to, count); }
};

template <typename Moves, typename Element>
struct StagedRows {
    const Element* data;
    std::int32_t firstRow;
    void storeLine(std::int32_t row, Element* to) const { Moves::storeLine(data + (row - firstRow), to); }
    void copy(std::int32_t row, Element* to, std::int32_t count) const {
        copyElements(data + (row - firstRow), to, count);
    }
};

// The lines of one output column that start at rows firstLine, firstLine +
// line, ... below `limit`; firstLine is on the column's line grid, and may be
// negative for the line the column shares with the previous one. Lines that
// reach outside the column are clipped to it and stored ordinarily.
template <typename Element, typename Rows>
inline void writeColumnLines(const Rows& rows, Element* column, std::int32_t firstLine, std::int32_t limit,
                             std::int32_t order) {
    constexpr std::int32_t line = lineElements<Element>;
    for (std::int32_t start = firstLine; start < limit; start += line) {
        if (start >= 0 && start + line <= order) {
            rows.storeLine(start, column + start);
        } else {
            const std::int32_t begin = std::max(start, 0);
            rows.copy(begin, column + begin, std::min(start + line, order) - begin);
        }
    }
}

// The first row at or after `row` where a line of a column whose first
// element lies `offset` elements into its line starts.
template <typename Element>
inline std::int32_t lineStartFrom(std::int32_t row, std::int32_t offset) {
    constexpr std::int32_t line = lineElements<Element>;
    const std::int32_t shift = ((-offset - row) % line + line) % line;
    return row + shift;
}

// One band of rows, firstRow .. endRow - 1, of an order-`order` output: the
// lines it writes in each column are those whose last row lies in it.
struct Band {
    std::int32_t firstRow;
    std::int32_t endRow;
    std::int32_t order;

    // The first such line of a column whose line grid is `offset` elements
    // off, and the bound its lines start below.
    template <typename Element>
    std::int32_t firstLine(std::int32_t offset) const {
        return lineStartFrom<Element>(firstRow - lineElements<Element> + 1, offset);
    }
    template <typename Element>
    std::int32_t lineLimit() const {
        return endRow == order ? order : endRow - lineElements<Element> + 1;
    }
};

// The rows of one output column where they are not contiguous in the packed
// vector: those up to the diagonal from its own packed column, the rest
// from the packed columns to its right.
template <typename Moves>
struct MixedRows {
    const Moves& moves;
    std::int32_t column;
    template <typename Element>
    void copy(std::int32_t row, Element* to, std::int32_t count) const {
        for (std::int32_t r = row; r < row + count; ++r) {
            const std::ptrdiff_t position = r <= column ? packedStart(column) + r : packedStart(r) + column;
            moves.copyPacked(position, to + (r - row), 1);
        }
    }
    template <typename Element>
    void storeLine(std::int32_t row, Element* to) const {
        alignas(64) Element gathered[lineElements<Element>];
        copy(row, gathered, lineElements<Element>);
        Moves::storeLine(gathered, to);
    }
};

template <typename Element>
inline Element* outputColumn(Element* full, std::int32_t column, std::int32_t order) {
    return full + static_cast<std::ptrdiff_t>(column) * order;
}

// The lines of output column `column` up to its diagonal, straight from its
// packed column: the lines whose last row is at most the column's own.
template <typename Moves, typename Element>
void writeUpperLines(const Moves& moves, Element* full, std::int32_t column, std::int32_t order) {
    Element* output = outputColumn(full, column, order);
    writeColumnLines(PackedRows<Moves>{moves, packedStart(column)}, output, -offsetInLine(output),
                     column - lineElements<Element> + 2, order);
}

// The band's lines of the columns whose lines there hold the diagonal or lie
// next to it, element by element: a band's width of columns, a few lines
// each.
template <typename Moves, typename Element>
void writeBandNearDiagonal(const Moves& moves, Element* full, const Band& band, std::int32_t firstColumn) {
    constexpr std::int32_t line = lineElements<Element>;
    for (std::int32_t column = firstColumn; column < band.endRow; ++column) {
        Element* output = outputColumn(full, column, band.order);
        const std::int32_t offset = offsetInLine(output);
        const std::int32_t firstLine = std::max(band.firstLine<Element>(offset),
                                                lineStartFrom<Element>(column - line + 2, offset));
        writeColumnLines(MixedRows<Moves>{moves, column}, output, firstLine, band.lineLimit<Element>(), band.order);
    }
}

template <typename Element, std::int32_t bandBytes>
struct BandShape {
    static constexpr std::int32_t line = lineElements<Element>;
    static constexpr std::int32_t rows = static_cast<std::int32_t>(bandBytes / sizeof(Element));
    // A staged column: the line of rows above the band that its first line
    // may start in, then the band's rows.
    static constexpr std::int32_t stagedColumn = line + rows;
    // How far ahead along the packed columns their lines are asked for: the
    // band reads one line from each of them in turn, more streams than the
    // hardware prefetcher follows.
    static constexpr std::int32_t prefetchColumns = static_cast<std::int32_t>(512 / sizeof(Element));
    static_assert(rows % line == 0, "bands are whole lines");
};

template <typename Element>
using DefaultBand = BandShape<Element, 256>;

template <typename Shape, typename Element>
using BandStaging = Element[Shape::line][Shape::stagedColumn];

// The band's lines of columns firstColumn .. + count - 1, all below their
// diagonals: element c of each packed column beside the band, transposed
// into staging, then streamed out column by column.
template <typename Shape, typename Moves, typename Element>
void writeBandBeside(const Moves& moves, Element* full, const Band& band, std::int32_t firstColumn,
                     std::int32_t count, BandStaging<Shape, Element>& stage) {
    const std::int32_t firstRun = band.firstRow - Shape::line;
    const std::int32_t runs = band.endRow - firstRun;
    const std::int32_t ahead = firstColumn + Shape::prefetchColumns;
    if (ahead < firstRun) {
        for (std::int32_t run = firstRun; run < band.endRow; ++run) {
            moves.prefetchPacked(packedStart(run) + ahead, Shape::line);
        }
    }
    moves.stageMirror(firstRun, runs, firstColumn, count, stage[0], Shape::stagedColumn);
    for (std::int32_t k = 0; k < count; ++k) {
        Element* output = outputColumn(full, firstColumn + k, band.order);
        writeColumnLines(StagedRows<Moves, Element>{stage[k], firstRun}, output,
                         band.firstLine<Element>(offsetInLine(output)), band.lineLimit<Element>(), band.order);
    }
}

template <typename Shape, typename Moves, typename Element>
void unpackBand(const Moves& moves, Element* full, const Band& band, BandStaging<Shape, Element>& stage) {
    for (std::int32_t column = band.firstRow; column < band.endRow; ++column) {
        writeUpperLines(moves, full, column, band.order);
    }
    // Every row of the band's lines lies below the diagonal in the columns
    // up to a line before the band.
    const std::int32_t besideEnd = std::max(0, band.firstRow - Shape::line + 1);
    for (std::int32_t column = 0; column < besideEnd; column += Shape::line) {
        writeBandBeside<Shape>(moves, full, band, column, std::min(Shape::line, besideEnd - column), stage);
    }
    writeBandNearDiagonal(moves, full, band, besideEnd);
}

template <typename Shape, typename Moves, typename Element>
void unpackByBands(const Moves& moves, Element* full, std::int32_t order) {
    alignas(64) BandStaging<Shape, Element> stage;
    for (std::int32_t first = 0; first < order; first += Shape::rows) {
        unpackBand<Shape>(moves, full, Band{first, std::min(first + Shape::rows, order), order}, stage);
    }
    moves.finish();
}

template <typename Element>
void unpackPortable(const Element* packed, Element* full, std::int32_t order) {
    unpackByBands<DefaultBand<Element>>(PortableMoves<Element>{packed, 1}, full, order);
}

#if defined(TRIPACK_HAVE_SSE2)
template <typename Element>
void unpackSse2(const Element* packed, Element* full, std::int32_t order) {
    unpackByBands<DefaultBand<Element>>(Sse2Moves<Element>{{packed}}, full, order);
}
#endif

#if defined(TRIPACK_HAVE_NEON)
template <typename Element>
void unpackNeon(const Element* packed, Element* full, std::int32_t order) {
    unpackByBands<DefaultBand<Element>>(NeonMoves<Element>{{packed}}, full, order);
}
#endif

}  // namespace kernels

// Fills the n-by-n column-major matrix `full` with the symmetric matrix whose
// upper triangle `packed` holds: packed element (k, j) is stored to (k, j)
// and to its mirror (j, k).
template <typename Element>
void unpackSymmetric(const Element* packed, Element* full, std::int32_t order) {
#if defined(TRIPACK_HAVE_SSE2)
    kernels::unpackSse2(packed, full, order);
#elif defined(TRIPACK_HAVE_NEON)
    kernels::unpackNeon(packed, full, order);
#else
    kernels::unpackPortable(packed, full, order);
#endif
}

// The same, reading packed position p at packed[p * stride]: with stride 2,
// the real parts of interleaved complex data, in place.
template <typename Element>
void unpackSymmetricStrided(const Element* packed, std::ptrdiff_t stride, Element* full, std::int32_t order) {
    if (stride == 1) {
        unpackSymmetric(packed, full, order);
        return;
    }
    kernels::unpackByBands<kernels::DefaultBand<Element>>(kernels::PortableMoves<Element>{packed, stride}, full, order);
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_KERNEL_H
