// The general unpack kernel: each column of a T-by-K packed array into a
// full n-by-n page, in any layout of packed_layouts.h, for elements of 1, 2,
// 4, 8 or 16 bytes, moved as bytes.
//
// The mirror of a kept element is the element itself, or, for Hermitian
// pages, the element with its top bit flipped: on a little-endian machine the
// sign of the imaginary part of an interleaved complex element, or the sign
// of each element of a separate imaginary array. Without the diagonal in the
// layout, every diagonal element is `diagonalValue`, `width` bytes.
//
// Every layout takes the walk below, the panel walk of unpack_kernel.h made
// general: it fills the output in panels of whole columns, 512 bytes wide
// (twice that walk's: each run beside the panel costs a new page of input,
// and wider panels halve the runs), each column top to bottom in whole
// lines with non-temporal stores:
//   - the rows every panel column keeps (upper: above the panel; lower: more
//     than a line below it) go straight out of each column's packed run;
//   - the other rows go through a staging block a chunk of rows at a time:
//     mirrored rows transposed in 16-byte registers from the short runs of
//     the packed columns beside the panel, with the runs two chunks ahead
//     prefetched into L2, and kept rows copied in.
// So the kept rows are read twice, once for their own column and once for
// their mirrors; writing each run to its own column as well, as the
// width-named modules' walk does, costs a new page of output per run and
// measured slower here, on one thread and on several.
// Each staged column carries the line it shares with the next chunk, so
// every line of an output column is stored once, whole where it lies inside
// the column.
// Neighbouring panels go together in groups, a block of rows at a time: the
// runs of a block's rows for every panel of the group lie on the same few
// hundred pages of input, so each page is looked up once per group rather
// than once per panel.
//
// Threads take panel groups from a shared count; every group writes the
// same output elements whichever thread takes it, so the result is the same
// for any thread count.
#ifndef TRIPACK_UNPACK_PAGES_H
#define TRIPACK_UNPACK_PAGES_H

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

inline constexpr std::size_t lineBytes = 64;
inline constexpr std::size_t panelBytes = 512;
inline constexpr std::size_t chunkRows = 64;
// Rows ahead whose packed runs are asked for: the runs lie a column apart,
// too many streams for the hardware prefetcher to follow.
inline constexpr std::size_t prefetchRows = 2 * chunkRows;
// Panels are walked in groups of up to this many columns (their carried
// lines, one each, fill 32 KB) and blocks of this many rows, so that the
// pages of input and output a block touches fit the TLB.
inline constexpr std::size_t groupColumns = 512;
inline constexpr std::size_t blockRows = 256;

template <std::size_t width>
struct Shape {
    static constexpr std::size_t line = lineBytes / width;
    static constexpr std::size_t columns = panelBytes / width;
    // A staged column: the line carried over from the previous chunk, then
    // the chunk's rows; a whole number of lines, so each starts on one.
    static constexpr std::size_t stagedColumn = line + chunkRows;
    static constexpr std::size_t stagedColumnBytes = stagedColumn * width;
    static constexpr std::size_t groupPanels = groupColumns / columns;
};

// One element, and its mirror with the top bit flipped when `flip` is 0x80.
template <std::size_t width>
inline void copyElement(const unsigned char* from, unsigned char* to, unsigned char flip) {
    std::memcpy(to, from, width);
    to[width - 1] = static_cast<unsigned char>(to[width - 1] ^ flip);
}

// The moves of one path, on raw bytes:
//   lanes                              elements per 16-byte register
//   storeLine(from, to)                one whole, aligned output line
//   transpose(runs, to, stride, flip)  `lanes` runs of `lanes` elements
//                                      into `lanes` staged columns
//   finish()                           after the last store

template <std::size_t width>
struct PortablePageMoves {
    static constexpr std::size_t lanes = 1;
    using Flip = unsigned char;
    static Flip flipOf(unsigned char flip) { return flip; }
    static void storeLine(const unsigned char* from, unsigned char* to) { std::memcpy(to, from, lineBytes); }
    static void transpose(const unsigned char* const* runs, std::size_t offset, unsigned char* to, std::size_t,
                          Flip flip) {
        copyElement<width>(runs[0] + offset, to, flip);
    }
    static void finish() {}
};

#if defined(TRIPACK_HAVE_SSE2)
template <std::size_t unit>
inline __m128i interleaveLow(__m128i a, __m128i b) {
    if constexpr (unit == 1) {
        return _mm_unpacklo_epi8(a, b);
    } else if constexpr (unit == 2) {
        return _mm_unpacklo_epi16(a, b);
    } else if constexpr (unit == 4) {
        return _mm_unpacklo_epi32(a, b);
    } else {
        return _mm_unpacklo_epi64(a, b);
    }
}

template <std::size_t unit>
inline __m128i interleaveHigh(__m128i a, __m128i b) {
    if constexpr (unit == 1) {
        return _mm_unpackhi_epi8(a, b);
    } else if constexpr (unit == 2) {
        return _mm_unpackhi_epi16(a, b);
    } else if constexpr (unit == 4) {
        return _mm_unpackhi_epi32(a, b);
    } else {
        return _mm_unpackhi_epi64(a, b);
    }
}

constexpr std::size_t bitReversed(std::size_t value, std::size_t count) {
    std::size_t reversed = 0;
    for (std::size_t bit = 1; bit < count; bit <<= 1) {
        reversed = (reversed << 1) | (value & 1);
        value >>= 1;
    }
    return reversed;
}

template <std::size_t width>
struct Sse2PageMoves {
    static constexpr std::size_t lanes = 16 / width;

    // Non-temporal: the output is far larger than what stays cached, and a
    // whole line written this way is never read first.
    static void storeLine(const unsigned char* from, unsigned char* to) {
        streamLine(from, to);
    }

    // `flip` in the top byte of every element, to flip the mirrors' sign
    // bits with.
    using Flip = __m128i;
    static Flip flipOf(unsigned char flip) {
        const auto top = static_cast<int>(static_cast<unsigned>(flip) << 24);
        if constexpr (width == 1) {
            return _mm_set1_epi8(static_cast<char>(flip));
        } else if constexpr (width == 2) {
            return _mm_set1_epi16(static_cast<short>(flip << 8));
        } else if constexpr (width == 4) {
            return _mm_set1_epi32(top);
        } else if constexpr (width == 8) {
            return _mm_set_epi32(top, 0, top, 0);
        } else {
            return _mm_set_epi32(top, 0, 0, 0);
        }
    }

    static void transpose(const unsigned char* const* runs, std::size_t offset, unsigned char* to,
                          std::size_t toStride, Flip flip) {
        if constexpr (width == 4) {
            const __m128i a = load(runs[0] + offset, flip);
            const __m128i b = load(runs[1] + offset, flip);
            const __m128i c = load(runs[2] + offset, flip);
            const __m128i d = load(runs[3] + offset, flip);
            const __m128i ab0 = _mm_unpacklo_epi32(a, b);
            const __m128i cd0 = _mm_unpacklo_epi32(c, d);
            const __m128i ab1 = _mm_unpackhi_epi32(a, b);
            const __m128i cd1 = _mm_unpackhi_epi32(c, d);
            store(to, _mm_unpacklo_epi64(ab0, cd0));
            store(to + toStride, _mm_unpackhi_epi64(ab0, cd0));
            store(to + 2 * toStride, _mm_unpacklo_epi64(ab1, cd1));
            store(to + 3 * toStride, _mm_unpackhi_epi64(ab1, cd1));
        } else if constexpr (width == 8) {
            const __m128i a = load(runs[0] + offset, flip);
            const __m128i b = load(runs[1] + offset, flip);
            store(to, _mm_unpacklo_epi64(a, b));
            store(to + toStride, _mm_unpackhi_epi64(a, b));
        } else {
            transposeByStages(runs, offset, to, toStride, flip);
        }
    }

    static void finish() { _mm_sfence(); }

private:
    static __m128i load(const unsigned char* from, Flip flip) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), flip);
    }
    static void store(unsigned char* to, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value); }

    // Interleaving pairs of registers at units of width, 2 width, ... 8
    // bytes transposes them; the result comes out in bit-reversed order.
    static void transposeByStages(const unsigned char* const* runs, std::size_t offset, unsigned char* to,
                                  std::size_t toStride, Flip flip) {
        __m128i rows[lanes];
        for (std::size_t k = 0; k < lanes; ++k) {
            rows[k] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(runs[k] + offset)), flip);
        }
        interleaveFrom<width>(rows);
        for (std::size_t k = 0; k < lanes; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k * toStride), rows[bitReversed(k, lanes)]);
        }
    }

    template <std::size_t unit>
    static void interleaveFrom(__m128i (&rows)[lanes]) {
        if constexpr (unit <= 8) {
            __m128i next[lanes];
            for (std::size_t k = 0; k < lanes / 2; ++k) {
                next[k] = interleaveLow<unit>(rows[2 * k], rows[2 * k + 1]);
                next[k + lanes / 2] = interleaveHigh<unit>(rows[2 * k], rows[2 * k + 1]);
            }
            for (std::size_t k = 0; k < lanes; ++k) rows[k] = next[k];
            interleaveFrom<2 * unit>(rows);
        }
    }
};
#endif  // TRIPACK_HAVE_SSE2

// One page and what its walk needs to know.
struct PageWalk {
    const unsigned char* packed;
    unsigned char* full;
    std::size_t order;
    Layout layout;
    unsigned char flip;
    const unsigned char* diagonalValue;

    bool upper() const { return layout.triangle == Triangle::upper; }

    // The packed position of row 0 of column `column`, counted so that
    // adding a kept row gives that row's position.
    std::size_t rowZero(std::size_t column) const {
        return storedColumnStart(column, order, layout) - storedRowBegin(column, layout);
    }
};

template <std::size_t width>
struct PanelPlace {
    unsigned char* output[Shape<width>::columns];
    std::size_t lineOffset[Shape<width>::columns];
    std::size_t first;
    std::size_t count;
    std::size_t stagedBegin;
    std::size_t stagedEnd;
};

template <std::size_t width>
using Staging = unsigned char[Shape<width>::columns][Shape<width>::stagedColumnBytes];

// The line each column of a panel carries from one chunk to the next, and
// those of a group of panels.
template <std::size_t width>
using CarriedLines = unsigned char[Shape<width>::columns][lineBytes];
template <std::size_t width>
using GroupCarry = CarriedLines<width>[Shape<width>::groupPanels];

// The lines of one output column that start at rows firstLine, firstLine +
// line, ... below `limit`; firstLine is on the column's line grid, and may be
// negative for the line the column shares with the previous one. Lines that
// reach outside the column are clipped to it and stored ordinarily.
// rowAt(r) is where row r's element is read from.
template <typename Moves, std::size_t width, typename RowAt>
void writeColumnLines(const RowAt& rowAt, unsigned char* column, std::ptrdiff_t firstLine, std::ptrdiff_t limit,
                      std::ptrdiff_t order) {
    constexpr auto line = static_cast<std::ptrdiff_t>(Shape<width>::line);
    for (std::ptrdiff_t start = firstLine; start < limit; start += line) {
        if (start >= 0 && start + line <= order) {
            Moves::storeLine(rowAt(start), column + start * static_cast<std::ptrdiff_t>(width));
        } else {
            const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(start, 0);
            const std::ptrdiff_t end = std::min(start + line, order);
            std::memcpy(column + begin * static_cast<std::ptrdiff_t>(width), rowAt(begin),
                        static_cast<std::size_t>(end - begin) * width);
        }
    }
}

// A rectangle of mirrored elements, (r, c) for rows r in [firstRow, endRow)
// and columns c in [firstColumn, endColumn) of the panel; the runs of rows
// below prefetchLimit are prefetched ahead.
struct MirrorBlock {
    std::size_t firstRow;
    std::size_t endRow;
    std::size_t firstColumn;
    std::size_t endColumn;
    std::size_t prefetchLimit;
};

// The staged rows of a lower-layout panel end a line past it.
template <std::size_t width>
std::size_t lowerStagedEnd(std::size_t order, std::size_t first) {
    return std::min(order, first + Shape<width>::columns + Shape<width>::line);
}

// Element c of packed column r into staged column c at row r, for the
// block's rectangle. Whole blocks of registers are transposed, the rest
// moved one by one.
template <typename Moves, std::size_t width>
void stageMirrorBlock(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage,
                      std::size_t chunkStart, const MirrorBlock& block) {
    constexpr std::size_t lanes = Moves::lanes;
    constexpr std::size_t line = Shape<width>::line;
    const auto flip = Moves::flipOf(page.flip);
    const auto staged = [&](std::size_t column, std::size_t row) {
        return stage[column - panel.first] + (line + row - chunkStart) * width;
    };
    const auto runOf = [&](std::size_t row) {
        return page.packed + (page.rowZero(row) + block.firstColumn) * width;
    };
    const std::size_t runBytes = (block.endColumn - block.firstColumn) * width;
    const std::size_t blockColumns = block.endColumn - (block.endColumn - block.firstColumn) % lanes;
    const std::size_t transposedBytes = (blockColumns - block.firstColumn) * width;
    constexpr std::size_t stride = Shape<width>::stagedColumnBytes;
    std::size_t row = block.firstRow;
    for (; row + lanes <= block.endRow; row += lanes) {
        const unsigned char* runs[lanes];
        for (std::size_t k = 0; k < lanes; ++k) {
            runs[k] = runOf(row + k);
            if (row + k + prefetchRows < block.prefetchLimit) {
                prefetchBytes(runOf(row + k + prefetchRows), runBytes);
            }
        }
        // Pointers stepped rather than recomputed: this is the walk's
        // innermost loop.
        unsigned char* to = staged(block.firstColumn, row);
        for (std::size_t offset = 0; offset < transposedBytes; offset += lanes * width) {
            Moves::transpose(runs, offset, to, stride, flip);
            to += lanes * stride;
        }
        for (std::size_t k = 0; k < lanes; ++k) {
            for (std::size_t column = blockColumns; column < block.endColumn; ++column) {
                copyElement<width>(runs[k] + (column - block.firstColumn) * width, staged(column, row + k),
                                   page.flip);
            }
        }
    }
    for (; row < block.endRow; ++row) {
        const unsigned char* run = runOf(row);
        for (std::size_t column = block.firstColumn; column < block.endColumn; ++column) {
            copyElement<width>(run + (column - block.firstColumn) * width, staged(column, row), page.flip);
        }
    }
}

// Rows firstRow .. endRow - 1 of every panel column into staging: the kept
// rows from the column's own packed run, the diagonal, and the mirrored rows
// from the packed columns beside the panel.
template <typename Moves, std::size_t width>
void stageChunk(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage, std::size_t firstRow,
                std::size_t endRow, std::size_t prefetchEnd) {
    constexpr std::size_t line = Shape<width>::line;
    const std::size_t order = page.order;
    const bool diagonal = page.layout.diagonal;
    const std::size_t panelEnd = panel.first + panel.count;
    for (std::size_t j = 0; j < panel.count; ++j) {
        const std::size_t column = panel.first + j;
        unsigned char* stagedColumn = stage[j] + line * width;
        const std::size_t keptBegin = page.upper() ? 0 : (diagonal ? column : column + 1);
        const std::size_t keptEnd = page.upper() ? (diagonal ? column + 1 : column) : order;
        const std::size_t from = std::max(keptBegin, firstRow);
        const std::size_t to = std::min(keptEnd, endRow);
        if (from < to) {
            std::memcpy(stagedColumn + (from - firstRow) * width, page.packed + (page.rowZero(column) + from) * width,
                        (to - from) * width);
        }
        if (!diagonal && column >= firstRow && column < endRow) {
            std::memcpy(stagedColumn + (column - firstRow) * width, page.diagonalValue, width);
        }
    }
    // Mirrored rows: below the diagonal for the upper layout, above it for
    // the lower one; whole runs outside the panel's diagonal block, runs cut
    // at the diagonal inside it.
    const std::size_t blockBegin = std::max(firstRow, panel.first);
    const std::size_t blockEnd = std::min(endRow, panelEnd);
    if (page.upper()) {
        for (std::size_t row = blockBegin; row < blockEnd; ++row) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, {row, row + 1, panel.first, row, 0});
        }
        const std::size_t outside = std::max(firstRow, panelEnd);
        if (outside < endRow) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow,
                                    {outside, endRow, panel.first, panelEnd, prefetchEnd});
        }
    } else {
        const std::size_t outside = std::min(endRow, panel.first);
        if (firstRow < outside) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow,
                                    {firstRow, outside, panel.first, panelEnd, std::min(panel.first, prefetchEnd)});
        }
        for (std::size_t row = blockBegin; row < blockEnd; ++row) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, {row, row + 1, row + 1, panelEnd, 0});
        }
    }
}

// Writes the staged rows firstRow .. endRow - 1 of every panel column, as
// far as they complete lines (all of them at the column's end), and carries
// each column's last line over to the next chunk.
template <typename Moves, std::size_t width>
void writeStagedRows(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage,
                     std::size_t firstRow, std::size_t endRow) {
    constexpr std::size_t line = Shape<width>::line;
    const bool last = endRow == page.order;
    const auto order = static_cast<std::ptrdiff_t>(page.order);
    for (std::size_t j = 0; j < panel.count; ++j) {
        const auto offset = static_cast<std::ptrdiff_t>(panel.lineOffset[j]);
        const auto start = static_cast<std::ptrdiff_t>(firstRow);
        const std::ptrdiff_t limit = last ? order : static_cast<std::ptrdiff_t>(endRow) - offset;
        unsigned char* staged = stage[j];
        const auto rowAt = [staged, start](std::ptrdiff_t row) {
            return staged + static_cast<std::size_t>(row - start + static_cast<std::ptrdiff_t>(line)) * width;
        };
        writeColumnLines<Moves, width>(rowAt, panel.output[j], start - offset, limit, order);
        if (!last) std::memmove(staged, staged + (endRow - firstRow) * width, line * width);
    }
}

// The rows from firstRow, on each panel column's line grid, below endRow
// (all of them at the column's end), straight from its packed run: one
// sequential copy per column, for rows every panel column keeps.
template <typename Moves, std::size_t width>
void writeKeptRows(const PageWalk& page, const PanelPlace<width>& panel, std::size_t firstRow, std::size_t endRow) {
    const auto order = static_cast<std::ptrdiff_t>(page.order);
    for (std::size_t j = 0; j < panel.count; ++j) {
        const unsigned char* zero = page.packed + page.rowZero(panel.first + j) * width;
        const auto rowAt = [zero](std::ptrdiff_t row) { return zero + static_cast<std::size_t>(row) * width; };
        const auto offset = static_cast<std::ptrdiff_t>(panel.lineOffset[j]);
        const std::ptrdiff_t limit = endRow == page.order ? order : static_cast<std::ptrdiff_t>(endRow) - offset;
        writeColumnLines<Moves, width>(rowAt, panel.output[j], static_cast<std::ptrdiff_t>(firstRow) - offset, limit,
                                       order);
    }
}

// Where a panel's columns lie, and which of its rows go through staging.
template <std::size_t width>
PanelPlace<width> placePanel(const PageWalk& page, std::size_t first) {
    const std::size_t order = page.order;
    PanelPlace<width> panel{};
    panel.first = first;
    panel.count = std::min(Shape<width>::columns, order - first);
    for (std::size_t j = 0; j < panel.count; ++j) {
        panel.output[j] = page.full + (first + j) * order * width;
        panel.lineOffset[j] = reinterpret_cast<std::uintptr_t>(panel.output[j]) % lineBytes / width;
    }
    // The upper layout keeps every row above the panel, the lower one every
    // row below it; the staged rows start at the panel or end a line past
    // it, so that the line each column carries over is one it keeps.
    panel.stagedBegin = page.upper() ? first : 0;
    panel.stagedEnd = page.upper() ? order : lowerStagedEnd<width>(order, first);
    return panel;
}

// The kept rows above the staged ones, and the line each column carries
// into its first chunk.
template <typename Moves, std::size_t width>
void beginPanel(const PageWalk& page, const PanelPlace<width>& panel, CarriedLines<width>& carried) {
    constexpr std::size_t line = Shape<width>::line;
    if (panel.stagedBegin == 0) return;
    writeKeptRows<Moves>(page, panel, 0, panel.stagedBegin);
    for (std::size_t j = 0; j < panel.count; ++j) {
        const std::size_t row = page.rowZero(panel.first + j) + panel.stagedBegin - line;
        std::memcpy(carried[j], page.packed + row * width, line * width);
    }
}

// Staged rows firstRow .. endRow - 1 of one panel, a chunk at a time, from
// and back to the lines its columns carry.
template <typename Moves, std::size_t width>
void unpackStagedRows(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage,
                      CarriedLines<width>& carried, std::size_t firstRow, std::size_t endRow) {
    for (std::size_t j = 0; j < panel.count; ++j) std::memcpy(stage[j], carried[j], lineBytes);
    for (std::size_t row = firstRow; row < endRow; row += chunkRows) {
        const std::size_t chunkEnd = std::min(row + chunkRows, endRow);
        stageChunk<Moves>(page, panel, stage, row, chunkEnd, endRow);
        writeStagedRows<Moves>(page, panel, stage, row, chunkEnd);
    }
    for (std::size_t j = 0; j < panel.count; ++j) std::memcpy(carried[j], stage[j], lineBytes);
}

// A group of neighbouring panels, walked one block of rows at a time, each
// panel's staged rows in the block in turn: the panels' runs in a block lie
// on the same pages of input, which stay in the TLB for the whole block.
template <typename Moves, std::size_t width>
void unpackPanelGroup(const PageWalk& page, std::size_t firstPanel, std::size_t groupPanels, Staging<width>& stage,
                      GroupCarry<width>& carry) {
    constexpr std::size_t columns = Shape<width>::columns;
    const std::size_t order = page.order;
    PanelPlace<width> panels[Shape<width>::groupPanels];
    std::size_t count = 0;
    for (; count < groupPanels && (firstPanel + count) * columns < order; ++count) {
        panels[count] = placePanel<width>(page, (firstPanel + count) * columns);
        beginPanel<Moves>(page, panels[count], carry[count]);
    }
    if (count == 0) return;
    // A lone panel gains nothing from blocks.
    const std::size_t rowsPerBlock = count > 1 ? blockRows : order;
    for (std::size_t block = panels[0].stagedBegin / rowsPerBlock * rowsPerBlock; block < order;
         block += rowsPerBlock) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t firstRow = std::max(block, panels[k].stagedBegin);
            const std::size_t endRow = std::min(block + rowsPerBlock, panels[k].stagedEnd);
            if (firstRow < endRow) unpackStagedRows<Moves>(page, panels[k], stage, carry[k], firstRow, endRow);
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (panels[k].stagedEnd < order) writeKeptRows<Moves>(page, panels[k], panels[k].stagedEnd, order);
    }
}

// Threads take the pages' panel groups one at a time from a shared count,
// in order, so that a thread the machine runs slower takes fewer and none
// waits long on the others.
struct GroupClaims {
    std::atomic<std::size_t> next{0};
    std::size_t groups;
    std::size_t items;

    GroupClaims(std::size_t groups_, std::size_t pages) : groups(groups_), items(groups_ * pages) {}
    bool claim(std::size_t& page, std::size_t& group) {
        const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= items) return false;
        page = k / groups;
        group = k % groups;
        return true;
    }
    unsigned threadsFor(unsigned threads) const {
        return static_cast<unsigned>(std::clamp<std::size_t>(std::min<std::size_t>(threads, items), 1, fillThreadLimit));
    }
};

// Panels per group: as many as carry fits, while every thread still has a
// few groups to claim.
template <std::size_t width>
std::size_t panelsPerGroup(std::size_t panels, std::size_t pages, unsigned threads) {
    const std::size_t claimsPerThread = 4;
    const std::size_t spread = panels * pages / (std::size_t{threads} * claimsPerThread);
    return std::clamp<std::size_t>(spread, 1, Shape<width>::groupPanels);
}

template <typename Moves, std::size_t width>
void unpackGeneral(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
    constexpr std::size_t columns = Shape<width>::columns;
    const std::size_t order = page.order;
    const std::size_t panels = (order + columns - 1) / columns;
    const std::size_t groupPanels = panelsPerGroup<width>(panels, pages, threads);
    GroupClaims claims((panels + groupPanels - 1) / groupPanels, pages);
    runRanges(claims.threadsFor(threads), [&](unsigned) {
        alignas(64) Staging<width> stage;
        alignas(64) GroupCarry<width> carry;
        PageWalk own = page;
        std::size_t pageIndex = 0;
        std::size_t group = 0;
        while (claims.claim(pageIndex, group)) {
            own.packed = page.packed + pageIndex * length * width;
            own.full = page.full + pageIndex * order * order * width;
            unpackPanelGroup<Moves, width>(own, group * groupPanels, groupPanels, stage, carry);
        }
        Moves::finish();
    });
}

template <std::size_t width>
void unpackAnyPath(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
#if defined(TRIPACK_HAVE_SSE2)
    // Whole lines of the output lie on 16-byte boundaries only when its
    // elements do.
    if (reinterpret_cast<std::uintptr_t>(page.full) % std::min<std::size_t>(width, 16) == 0) {
        unpackGeneral<Sse2PageMoves<width>, width>(page, length, pages, threads);
        return;
    }
#endif
    unpackGeneral<PortablePageMoves<width>, width>(page, length, pages, threads);
}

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

}  // namespace pagewalk

// Unpacks `pages` packed vectors of `order`, each after the one before in
// `packed`, into as many n-by-n pages of `full`, on up to `threads` threads.
inline void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                        Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    if (order == 0 || pages == 0) return;
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const bool panelWidth = width == 1 || width == 2 || width == 4 || width == 8 || width == 16;
    if (!panelWidth) {
        pagewalk::unpackByElements(packed, full, width, order, pages, layout, conjugateMirror, diagonalValue);
        return;
    }
    const pagewalk::PageWalk page{static_cast<const unsigned char*>(packed), static_cast<unsigned char*>(full), order,
                                  layout, static_cast<unsigned char>(conjugateMirror ? 0x80u : 0u),
                                  static_cast<const unsigned char*>(diagonalValue)};
    switch (width) {
        case 1: pagewalk::unpackAnyPath<1>(page, length, pages, threads); break;
        case 2: pagewalk::unpackAnyPath<2>(page, length, pages, threads); break;
        case 4: pagewalk::unpackAnyPath<4>(page, length, pages, threads); break;
        case 8: pagewalk::unpackAnyPath<8>(page, length, pages, threads); break;
        default: pagewalk::unpackAnyPath<16>(page, length, pages, threads); break;
    }
}

}  // namespace tripack

#endif  // TRIPACK_UNPACK_PAGES_H
