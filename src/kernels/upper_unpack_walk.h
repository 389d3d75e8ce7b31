// The unpack kernel: a packed vector into the full symmetric matrix.
//
// It produces exactly what the element-by-element walk produces; only the
// order of the stores differs, and no caller can see it. Elements move as bit
// patterns (memcpy, SSE2 or NEON moves and shuffles, never floating-point
// arithmetic).
//
// With SSE2, a contiguous packed vector takes the page walk of
// unpack_pages.h (one page, the upper layout, on the calling thread alone),
// which measured faster than the walk below at the orders most calls have.
// The walk below serves strided input, NEON and processors without SSE2.
//
// Output column c holds packed column c in rows 0..c and, below the diagonal,
// element c of each packed column to its right. The walk fills the output in
// panels of whole columns, 256 bytes of columns wide. For each panel it reads
// every packed column to the right in one short run beside the panel's rows,
// in chunks of rows: the runs, transposed in registers into a staging block
// that stays in L1, are the panel columns' rows below the diagonal; the same
// runs, copied straight out, are those right-hand columns' own rows above
// theirs. So each packed element is read from memory once, and every output
// column is written top to bottom in whole cache lines: its upper rows a run
// per earlier panel, then its own panel's rows. At the largest orders each
// panel column's upper rows are instead copied straight from its packed
// column, before its own panel's rows.
//
// Columns start anywhere within a line when n is odd, so each column counts
// its lines from its own first line boundary; only the line it shares with the
// previous column and the partial line at its end take ordinary stores.
#ifndef TRIPACK_UNPACK_KERNEL_H
#define TRIPACK_UNPACK_KERNEL_H

#include "kernels/upper_pack_walk.h"
#include "kernels/unpack_walk.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace kernels {

// Elements per cache line.
template <typename Element>
inline constexpr std::int32_t lineElements = static_cast<std::int32_t>(64 / sizeof(Element));

// The walk's sizes: panels `panelBytes` of columns wide, staged `chunkRows`
// rows at a time.
template <typename Element_, std::int32_t panelBytes, std::int32_t chunkRows_>
struct PanelShape {
    using Element = Element_;
    static constexpr std::int32_t line = lineElements<Element>;
    static constexpr std::int32_t columns = static_cast<std::int32_t>(panelBytes / sizeof(Element));
    static constexpr std::int32_t chunkRows = chunkRows_;
    // A staged column: the line carried over from the previous chunk, then
    // the chunk's rows.
    static constexpr std::int32_t stagedColumn = line + chunkRows;
    // Rows ahead whose packed runs are asked for: the runs lie a page apart,
    // too many streams for the hardware prefetcher to follow.
    static constexpr std::int32_t prefetchRows = 2 * chunkRows;
    static_assert(columns % line == 0 && chunkRows % line == 0, "panels and chunks are whole lines");
};

template <typename Element>
using DefaultShape = PanelShape<Element, 256, 64>;

inline std::ptrdiff_t packedStart(std::int32_t column) {
    const auto c = static_cast<std::ptrdiff_t>(column);
    return c * (c + 1) / 2;
}

// Elements between the start of the line holding `at` and `at` itself.
template <typename Element>
inline std::int32_t offsetInLine(const Element* at) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(at) % 64 / sizeof(Element));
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

// Where one panel's columns start, and where each one's line grid does.
template <typename Shape>
struct Panel {
    using Element = typename Shape::Element;
    Element* full;
    Element* output[Shape::columns];
    std::int32_t lineOffset[Shape::columns];
    std::int32_t first;
    std::int32_t width;
    std::int32_t order;

    Panel(Element* full_, std::int32_t firstColumn, std::int32_t order_)
        : full(full_), first(firstColumn), width(std::min(Shape::columns, order_ - firstColumn)), order(order_) {
        for (std::int32_t j = 0; j < width; ++j) {
            output[j] = full + static_cast<std::ptrdiff_t>(first + j) * order;
            lineOffset[j] = offsetInLine(output[j]);
        }
    }
};

template <typename Shape>
using StagingBlock = typename Shape::Element[Shape::columns][Shape::stagedColumn];

// The rows of the line each panel column's first chunk completes that lie
// above the panel, into staging, read a second time from the packed column.
template <typename Shape, typename Moves>
void carryRowsAbovePanel(const Moves& moves, const Panel<Shape>& panel, StagingBlock<Shape>& stage) {
    if (panel.first == 0) return;
    for (std::int32_t j = 0; j < panel.width; ++j) {
        moves.copyPacked(packedStart(panel.first + j) + panel.first - Shape::line, stage[j], Shape::line);
    }
}

// The packed run of column `column` (right of the panel) beside the panel's
// rows is also that output column's own rows there, above its diagonal: its
// lines there are written while the run is at hand, so that each packed
// element is read from memory once. They are counted on that column's line
// grid, so over the panels before its own, each output column is written
// top to bottom in whole lines.
template <typename Shape, typename Moves>
void writeUpperLinesBeside(const Moves& moves, const Panel<Shape>& panel, std::int32_t column) {
    auto* output = panel.full + static_cast<std::ptrdiff_t>(column) * panel.order;
    const std::int32_t offset = offsetInLine(output);
    writeColumnLines(PackedRows<Moves>{moves, packedStart(column)}, output, panel.first - offset,
                     panel.first + panel.width - offset, panel.order);
}

// The runs beside the panel of packed columns firstColumn .. + count - 1,
// with the line before each, which the copy on that column's line grid
// starts in.
template <typename Shape, typename Moves>
void prefetchRunsBeside(const Moves& moves, const Panel<Shape>& panel, std::int32_t firstColumn,
                        std::int32_t count) {
    for (std::int32_t r = firstColumn; r < std::min(firstColumn + count, panel.order); ++r) {
        moves.prefetchPacked(packedStart(r) + panel.first - Shape::line, Shape::line + panel.width);
    }
}

// Rows firstRow .. endRow - 1 of every panel column into staging. Column c
// takes rows up to c from its own packed column, the rest from the packed
// columns r > c, transposed: in the diagonal block, one group of rows at a
// time left of its own small triangle; below it, whole runs, which also go
// straight out to their own columns.
template <typename Shape, typename Moves>
void stageChunk(const Moves& moves, const Panel<Shape>& panel, StagingBlock<Shape>& stage, std::int32_t firstRow,
                std::int32_t endRow, bool upperFromRuns) {
    constexpr std::int32_t group = static_cast<std::int32_t>(16 / sizeof(typename Shape::Element));
    const auto stagedRow = [&](std::int32_t column, std::int32_t row) {
        return stage[column - panel.first] + Shape::line + (row - firstRow);
    };
    const std::int32_t blockEnd = panel.first + panel.width;
    for (std::int32_t column = std::max(firstRow, panel.first); column < blockEnd; ++column) {
        moves.copyPacked(packedStart(column) + firstRow, stagedRow(column, firstRow),
                         std::min(column + 1, endRow) - firstRow);
    }
    const std::int32_t diagonalEnd = std::clamp(blockEnd, firstRow, endRow);
    for (std::int32_t row = firstRow; row < diagonalEnd; row += group) {
        const std::int32_t rows = std::min(group, diagonalEnd - row);
        moves.stageMirror(row, rows, panel.first, row - panel.first, stagedRow(panel.first, row),
                          Shape::stagedColumn);
        for (std::int32_t k = 1; k < rows; ++k) {
            moves.stageMirror(row + k, 1, row, k, stagedRow(row, row + k), Shape::stagedColumn);
        }
    }
    for (std::int32_t row = diagonalEnd; row < endRow; row += group) {
        const std::int32_t rows = std::min(group, endRow - row);
        prefetchRunsBeside(moves, panel, row + Shape::prefetchRows, rows);
        moves.stageMirror(row, rows, panel.first, panel.width, stagedRow(panel.first, row), Shape::stagedColumn);
        if (!upperFromRuns) continue;
        for (std::int32_t r = row; r < row + rows; ++r) writeUpperLinesBeside(moves, panel, r);
    }
}

// Writes the staged rows firstRow .. endRow - 1 of every panel column, as
// far as they complete lines, and carries each column's last line over.
template <typename Shape, typename Moves>
void writeStagedRows(const Panel<Shape>& panel, StagingBlock<Shape>& stage, std::int32_t firstRow,
                     std::int32_t endRow) {
    using Element = typename Shape::Element;
    const bool last = endRow == panel.order;
    for (std::int32_t j = 0; j < panel.width; ++j) {
        const std::int32_t offset = panel.lineOffset[j];
        const std::int32_t limit = last ? panel.order : endRow - offset;
        writeColumnLines(StagedRows<Moves, Element>{stage[j], firstRow - Shape::line}, panel.output[j],
                         firstRow - offset, limit, panel.order);
        if (!last) std::memcpy(stage[j], stage[j] + (endRow - firstRow), sizeof(Element) * Shape::line);
    }
}

// Rows 0 .. first - 1 of each panel column, straight from its packed column:
// one sequential copy per column, for the orders where the earlier panels do
// not write them.
template <typename Shape, typename Moves>
void writeRowsAbovePanel(const Moves& moves, const Panel<Shape>& panel) {
    for (std::int32_t j = 0; j < panel.width; ++j) {
        const std::int32_t offset = panel.lineOffset[j];
        writeColumnLines(PackedRows<Moves>{moves, packedStart(panel.first + j)}, panel.output[j], -offset,
                         panel.first - offset, panel.order);
    }
}

// Above this order, writing each run to its own column costs more than
// reading the rows above the diagonal a second time: those writes land a
// column apart, one new page per run, while the second read and its writes
// are sequential.
inline constexpr std::int32_t largestUpperFromRunsOrder = 8192;

template <typename Shape, typename Moves>
void unpackPanel(const Moves& moves, const Panel<Shape>& panel, StagingBlock<Shape>& stage) {
    const bool upperFromRuns = panel.order <= largestUpperFromRunsOrder;
    if (!upperFromRuns) writeRowsAbovePanel(moves, panel);
    carryRowsAbovePanel(moves, panel, stage);
    for (std::int32_t row = panel.first; row < panel.order; row += Shape::chunkRows) {
        const std::int32_t endRow = std::min(row + Shape::chunkRows, panel.order);
        stageChunk(moves, panel, stage, row, endRow, upperFromRuns);
        writeStagedRows<Shape, Moves>(panel, stage, row, endRow);
    }
}

template <typename Shape, typename Moves>
void unpackByPanels(const Moves& moves, typename Shape::Element* full, std::int32_t order) {
    alignas(64) StagingBlock<Shape> stage;
    for (std::int32_t first = 0; first < order; first += Shape::columns) {
        unpackPanel(moves, Panel<Shape>(full, first, order), stage);
    }
    moves.finish();
}

template <typename Element>
void unpackPortable(const Element* packed, Element* full, std::int32_t order) {
    unpackByPanels<DefaultShape<Element>>(PortableMoves<Element>{packed, 1}, full, order);
}

#if defined(TRIPACK_HAVE_NEON)
template <typename Element>
void unpackNeon(const Element* packed, Element* full, std::int32_t order) {
    unpackByPanels<DefaultShape<Element>>(NeonMoves<Element>{{packed}}, full, order);
}
#endif

}  // namespace kernels

// Fills the n-by-n column-major matrix `full` with the symmetric matrix whose
// upper triangle `packed` holds: packed element (k, j) is stored to (k, j)
// and to its mirror (j, k).
template <typename Element>
void unpackSymmetric(const Element* packed, Element* full, std::int32_t order) {
#if defined(TRIPACK_HAVE_SSE2)
    unpackPages(packed, full, sizeof(Element), static_cast<std::size_t>(order), 1, Layout{}, false, nullptr, 1);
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
    kernels::unpackByPanels<kernels::DefaultShape<Element>>(kernels::PortableMoves<Element>{packed, stride}, full, order);
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_KERNEL_H
