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
// The upper layout with its diagonal, unconjugated, at 4 and 8 bytes, takes
// the tuned walk of unpack_kernel.h, which reads each packed element once.
// Every other case takes the walk below, which fills the output in the same
// panels of whole columns, 256 bytes wide, each column top to bottom in whole
// lines with non-temporal stores, so that each page writes only what it must:
//   - the rows every panel column keeps (upper: above the panel; lower: more
//     than a line below it) go straight out of each column's packed run;
//   - the other rows go through an L1 staging block a chunk of rows at a
//     time: kept rows copied in, mirrored rows transposed in 16-byte
//     registers from the short runs of the packed columns beside the panel,
//     with the runs two chunks ahead prefetched into L2.
// Each staged column carries the line it shares with the next chunk, so
// every line of an output column is stored once, whole where it lies inside
// the column.
//
// Threads split the pages' panels into contiguous ranges; a panel writes
// only its own columns, so the result is the same for any thread count.
#ifndef TRIPACK_UNPACK_PAGES_H
#define TRIPACK_UNPACK_PAGES_H

#include "packed_layouts.h"
#include "parallel_ranges.h"
#include "unpack_kernel.h"
#include "vector_support.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

inline constexpr std::size_t lineBytes = 64;
inline constexpr std::size_t panelBytes = 256;
inline constexpr std::size_t chunkRows = 64;
// Rows ahead whose packed runs are asked for: the runs lie a column apart,
// too many streams for the hardware prefetcher to follow.
inline constexpr std::size_t prefetchRows = 2 * chunkRows;

template <std::size_t width>
struct Shape {
    static constexpr std::size_t line = lineBytes / width;
    static constexpr std::size_t columns = panelBytes / width;
    // A staged column: the line carried over from the previous chunk, then
    // the chunk's rows; a whole number of lines, so each starts on one.
    static constexpr std::size_t stagedColumn = line + chunkRows;
    static constexpr std::size_t stagedColumnBytes = stagedColumn * width;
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
    static void storeLine(const unsigned char* from, unsigned char* to) { std::memcpy(to, from, lineBytes); }
    static void transpose(const unsigned char* const* runs, unsigned char* to, std::size_t, unsigned char flip) {
        copyElement<width>(runs[0], to, flip);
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
        const auto* source = reinterpret_cast<const __m128i*>(from);
        auto* target = reinterpret_cast<__m128i*>(to);
        const __m128i a = _mm_loadu_si128(source + 0);
        const __m128i b = _mm_loadu_si128(source + 1);
        const __m128i c = _mm_loadu_si128(source + 2);
        const __m128i d = _mm_loadu_si128(source + 3);
        _mm_stream_si128(target + 0, a);
        _mm_stream_si128(target + 1, b);
        _mm_stream_si128(target + 2, c);
        _mm_stream_si128(target + 3, d);
    }

    // The top byte of every element, to flip the mirrors' sign bits with.
    static __m128i topBits(unsigned char flip) {
        alignas(16) unsigned char mask[16] = {};
        for (std::size_t k = width - 1; k < 16; k += width) mask[k] = flip;
        return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
    }

    // Interleaving pairs of registers at units of width, 2 width, ... 8
    // bytes transposes them; the result comes out in bit-reversed order.
    static void transpose(const unsigned char* const* runs, unsigned char* to, std::size_t toStride,
                          unsigned char flip) {
        const __m128i mask = topBits(flip);
        __m128i rows[lanes];
        for (std::size_t k = 0; k < lanes; ++k) {
            rows[k] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(runs[k])), mask);
        }
        interleaveFrom<width>(rows);
        for (std::size_t k = 0; k < lanes; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k * toStride), rows[bitReversed(k, lanes)]);
        }
    }

    static void finish() { _mm_sfence(); }

private:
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
};

template <std::size_t width>
using Staging = unsigned char[Shape<width>::columns][Shape<width>::stagedColumnBytes];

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

// Mirrored elements (r, c) for rows r in [firstRow, endRow) and columns c in
// [firstColumn, endColumn) of the panel, into staged column c at row r:
// element c of packed column r. Whole blocks of registers are transposed,
// the rest moved one by one.
template <typename Moves, std::size_t width>
void stageMirrorBlock(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage,
                      std::size_t chunkStart, std::size_t firstRow, std::size_t endRow, std::size_t firstColumn,
                      std::size_t endColumn, std::size_t prefetchLimit) {
    constexpr std::size_t lanes = Moves::lanes;
    constexpr std::size_t line = Shape<width>::line;
    const auto staged = [&](std::size_t column, std::size_t row) {
        return stage[column - panel.first] + (line + row - chunkStart) * width;
    };
    const auto runOf = [&](std::size_t row) { return page.packed + (page.rowZero(row) + firstColumn) * width; };
    const std::size_t runBytes = (endColumn - firstColumn) * width;
    const std::size_t blockColumns = endColumn - (endColumn - firstColumn) % lanes;
    std::size_t row = firstRow;
    for (; row + lanes <= endRow; row += lanes) {
        const unsigned char* runs[lanes];
        for (std::size_t k = 0; k < lanes; ++k) {
            runs[k] = runOf(row + k);
            if (row + k + prefetchRows < prefetchLimit) {
                kernels::prefetchBytes(runOf(row + k + prefetchRows), runBytes);
            }
        }
        for (std::size_t column = firstColumn; column < blockColumns; column += lanes) {
            const unsigned char* block[lanes];
            for (std::size_t k = 0; k < lanes; ++k) block[k] = runs[k] + (column - firstColumn) * width;
            Moves::transpose(block, staged(column, row), Shape<width>::stagedColumnBytes, page.flip);
        }
        for (std::size_t k = 0; k < lanes; ++k) {
            for (std::size_t column = blockColumns; column < endColumn; ++column) {
                copyElement<width>(runs[k] + (column - firstColumn) * width, staged(column, row + k), page.flip);
            }
        }
    }
    for (; row < endRow; ++row) {
        const unsigned char* run = runOf(row);
        for (std::size_t column = firstColumn; column < endColumn; ++column) {
            copyElement<width>(run + (column - firstColumn) * width, staged(column, row), page.flip);
        }
    }
}

// Rows firstRow .. endRow - 1 of every panel column into staging: the kept
// rows from the column's own packed run, the diagonal, and the mirrored rows
// from the packed columns beside the panel.
template <typename Moves, std::size_t width>
void stageChunk(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage, std::size_t firstRow,
                std::size_t endRow) {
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
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, row, row + 1, panel.first, row, 0);
        }
        const std::size_t outside = std::max(firstRow, panelEnd);
        if (outside < endRow) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, outside, endRow, panel.first, panelEnd, order);
        }
    } else {
        const std::size_t outside = std::min(endRow, panel.first);
        if (firstRow < outside) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, firstRow, outside, panel.first, panelEnd,
                                    panel.first);
        }
        for (std::size_t row = blockBegin; row < blockEnd; ++row) {
            stageMirrorBlock<Moves>(page, panel, stage, firstRow, row, row + 1, row + 1, panelEnd, 0);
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

// The rows firstRow .. order - 1 of each panel column, or those from
// firstRow, on its line grid, below `endRow`, straight from its packed run:
// one sequential copy per column, for rows every panel column keeps.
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

template <typename Moves, std::size_t width>
void unpackPanel(const PageWalk& page, std::size_t first, Staging<width>& stage) {
    constexpr std::size_t line = Shape<width>::line;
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
    std::size_t stagedBegin = 0;
    std::size_t stagedEnd = order;
    if (page.upper()) {
        stagedBegin = first;
        if (first > 0) {
            writeKeptRows<Moves>(page, panel, 0, first);
            for (std::size_t j = 0; j < panel.count; ++j) {
                std::memcpy(stage[j], page.packed + (page.rowZero(first + j) + first - line) * width, line * width);
            }
        }
    } else {
        stagedEnd = std::min(order, first + panel.count + line);
    }
    for (std::size_t row = stagedBegin; row < stagedEnd; row += chunkRows) {
        const std::size_t endRow = std::min(row + chunkRows, stagedEnd);
        stageChunk<Moves>(page, panel, stage, row, endRow);
        writeStagedRows<Moves>(page, panel, stage, row, endRow);
    }
    if (stagedEnd < order) writeKeptRows<Moves>(page, panel, stagedEnd, order);
}

// Items first .. end - 1 of the output's pages times panels.
template <typename Moves, std::size_t width>
void unpackItems(PageWalk page, std::size_t length, std::size_t first, std::size_t end) {
    alignas(64) Staging<width> stage;
    const std::size_t panels = (page.order + Shape<width>::columns - 1) / Shape<width>::columns;
    const unsigned char* packed = page.packed;
    unsigned char* full = page.full;
    for (std::size_t item = first; item < end; ++item) {
        const std::size_t pageIndex = item / panels;
        page.packed = packed + pageIndex * length * width;
        page.full = full + pageIndex * page.order * page.order * width;
        unpackPanel<Moves, width>(page, item % panels * Shape<width>::columns, stage);
    }
    Moves::finish();
}

// The first item of each of `ranges` contiguous ranges of about equal work,
// and the end after them; the pages' panels all weigh the same but for the
// tuned walk's, which weighs each panel by the rows at and below it.
struct ItemRanges {
    std::array<std::size_t, fillThreadLimit + 1> start{};
    unsigned count = 1;
};

inline ItemRanges splitItems(std::size_t pages, std::size_t panels, std::size_t order, std::size_t panelColumns,
                             unsigned threads, bool weighByRows) {
    ItemRanges ranges;
    const std::size_t items = pages * panels;
    ranges.count = static_cast<unsigned>(std::min<std::size_t>({threads == 0 ? 1u : threads, items, fillThreadLimit}));
    if (ranges.count == 0) ranges.count = 1;
    const auto weight = [&](std::size_t item) {
        return weighByRows ? order - item % panels * panelColumns : std::size_t{1};
    };
    if (!weighByRows || pages >= ranges.count) {
        for (unsigned k = 0; k <= ranges.count; ++k) ranges.start[k] = items / ranges.count * k + items % ranges.count * k / ranges.count;
        return ranges;
    }
    double total = 0;
    for (std::size_t item = 0; item < items; ++item) total += static_cast<double>(weight(item));
    double before = 0;
    unsigned next = 1;
    for (std::size_t item = 0; item < items && next < ranges.count; ++item) {
        while (next < ranges.count && before >= total * next / ranges.count) ranges.start[next++] = item;
        before += static_cast<double>(weight(item));
    }
    while (next < ranges.count) ranges.start[next++] = items;
    ranges.start[ranges.count] = items;
    return ranges;
}

template <typename Moves, std::size_t width>
void unpackGeneral(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
    const std::size_t panels = (page.order + Shape<width>::columns - 1) / Shape<width>::columns;
    const ItemRanges ranges = splitItems(pages, panels, page.order, Shape<width>::columns, threads, false);
    runRanges(ranges.count, [&](unsigned k) {
        unpackItems<Moves, width>(page, length, ranges.start[k], ranges.start[k + 1]);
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

// The tuned walk of unpack_kernel.h, for 4- and 8-byte elements moved as
// float and double bit patterns, on whole panels of each page.
template <typename Element>
void unpackTuned(const void* packed, void* full, std::size_t order, std::size_t length, std::size_t pages,
                 unsigned threads) {
    using Shape = kernels::DefaultShape<Element>;
    const auto columns = static_cast<std::size_t>(Shape::columns);
    const std::size_t panels = (order + columns - 1) / columns;
    const ItemRanges ranges = splitItems(pages, panels, order, columns, threads, true);
    const auto* from = static_cast<const Element*>(packed);
    auto* to = static_cast<Element*>(full);
    const auto n = static_cast<std::int32_t>(order);
    runRanges(ranges.count, [&](unsigned k) {
        std::size_t item = ranges.start[k];
        const std::size_t end = ranges.start[k + 1];
        while (item < end) {
            const std::size_t page = item / panels;
            const std::size_t pageEnd = std::min(end, (page + 1) * panels);
            unpackSymmetricPanels(from + page * length, to + page * order * order, n,
                                  static_cast<std::int32_t>(item - page * panels),
                                  static_cast<std::int32_t>(pageEnd - page * panels));
            item = pageEnd;
        }
    });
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

// Orders the panel walks take: their rows count in 32 bits, and the tuned
// walk's positions in ptrdiff_t.
inline constexpr std::size_t largestWalkOrder = 46340;

}  // namespace pagewalk

// Unpacks `pages` packed vectors of `order`, each after the one before in
// `packed`, into as many n-by-n pages of `full`, on up to `threads` threads.
inline void unpackPages(const void* packed, void* full, std::size_t width, std::size_t order, std::size_t pages,
                        Layout layout, bool conjugateMirror, const void* diagonalValue, unsigned threads) {
    if (order == 0 || pages == 0) return;
    std::size_t length = 0;
    layoutLength(order, layout.diagonal, length);
    const bool panelWidth = width == 1 || width == 2 || width == 4 || width == 8 || width == 16;
    if (!panelWidth || order > pagewalk::largestWalkOrder) {
        pagewalk::unpackByElements(packed, full, width, order, pages, layout, conjugateMirror, diagonalValue);
        return;
    }
    const bool tunedLayout = layout.triangle == Triangle::upper && layout.diagonal && !conjugateMirror;
    const bool elementAligned = reinterpret_cast<std::uintptr_t>(packed) % width == 0 &&
                                reinterpret_cast<std::uintptr_t>(full) % width == 0;
    if (tunedLayout && elementAligned && width == 4) {
        pagewalk::unpackTuned<float>(packed, full, order, length, pages, threads);
        return;
    }
    if (tunedLayout && elementAligned && width == 8) {
        pagewalk::unpackTuned<double>(packed, full, order, length, pages, threads);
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
