// The panels of the unpack walk, which the widths the bands do not take
// walk (unpackWalksBands of tunables.h): a panel is a few whole columns of
// the output page, 512 bytes wide, each column written top to bottom in
// whole lines (storeLine of the path's moves):
//   - the rows every panel column keeps (upper: above the panel; lower: more
//     than a line below it) go straight out of each column's packed run;
//   - the other rows go through a staging block a chunk of rows at a time:
//     mirrored rows transposed in 16-byte registers from the short runs of
//     the packed columns beside the panel, with the runs two chunks ahead
//     prefetched into L2, and kept rows copied in.
// Each staged column carries the line it shares with the next chunk, so
// every line of an output column is stored once, whole where it lies inside
// the column. Threads take groups of neighbouring panels from a shared
// count.
#ifndef TRIPACK_UNPACK_PANELS_H
#define TRIPACK_UNPACK_PANELS_H

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/tunables.h"
#include "kernels/unpack_moves.h"
#include "kernels/unpack_page.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

template <std::size_t width>
struct Shape {
    static constexpr std::size_t line = lineBytes / width;
    static constexpr std::size_t columns = unpackPanelBytes / width;
    // A staged column: the line carried over from the previous chunk, then
    // the chunk's rows; a whole number of lines, so each starts on one.
    static constexpr std::size_t stagedColumn = line + unpackChunkRows;
    static constexpr std::size_t stagedColumnBytes = stagedColumn * width;
    // The panels of a group, whose carried lines, one a column, fill 32 KB.
    static constexpr std::size_t groupPanels = unpackGroupColumns / columns;
    static_assert(columns % line == 0 && unpackChunkRows % line == 0, "panels and chunks are whole lines");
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
    const auto runOf = [&](std::size_t row) { return page.packed + (page.rowZero(row) + block.firstColumn) * width; };
    const std::size_t runBytes = (block.endColumn - block.firstColumn) * width;
    const std::size_t blockColumns = block.endColumn - (block.endColumn - block.firstColumn) % lanes;
    const std::size_t transposedBytes = (blockColumns - block.firstColumn) * width;
    constexpr std::size_t stride = Shape<width>::stagedColumnBytes;
    std::size_t row = block.firstRow;
    for (; row + lanes <= block.endRow; row += lanes) {
        const unsigned char* runs[lanes];
        for (std::size_t k = 0; k < lanes; ++k) {
            runs[k] = runOf(row + k);
            // The runs lie a column apart, too many streams for the
            // hardware prefetcher to follow.
            if (row + k + unpackPrefetchRowsAhead < block.prefetchLimit) {
                prefetchBytes(runOf(row + k + unpackPrefetchRowsAhead), runBytes);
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
                copyElement<width>(runs[k] + (column - block.firstColumn) * width, staged(column, row + k), page.flip);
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
void writeStagedRows(const PageWalk& page, const PanelPlace<width>& panel, Staging<width>& stage, std::size_t firstRow,
                     std::size_t endRow) {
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
        const unsigned char* zero = page.rowZeroAddress(panel.first + j, width);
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
    for (std::size_t row = firstRow; row < endRow; row += unpackChunkRows) {
        const std::size_t chunkEnd = std::min(row + unpackChunkRows, endRow);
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
    const std::size_t rowsPerBlock = count > 1 ? unpackPanelBlockRows : order;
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
        return static_cast<unsigned>(
            std::clamp<std::size_t>(std::min<std::size_t>(threads, items), 1, fillThreadLimit));
    }
};

// Panels per group: as many as carry fits, while every thread still has a
// few groups to claim.
template <std::size_t width>
std::size_t panelsPerGroup(std::size_t panels, std::size_t pages, unsigned threads) {
    const std::size_t spread = panels * pages / (std::size_t{threads} * unpackClaimsPerThread);
    return std::clamp<std::size_t>(spread, 1, Shape<width>::groupPanels);
}

template <typename Moves, std::size_t width>
void unpackPanels(const PageWalk& page, std::size_t length, std::size_t pages, unsigned threads) {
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

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_PANELS_H
