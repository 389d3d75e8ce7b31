// The panels of the unpack walk, which the widths the bands do not take
// walk (unpackWalksBands of tunables.h): a panel is a few whole columns of
// the output page, 512 bytes wide, each column written top to bottom in
// whole lines (storeLine of the path's moves):
//   - the rows every panel column keeps (upper: above the panel; lower: more
//     than a line below it) go straight out of each column's packed run;
//   - the other rows go through a staging block a chunk of rows at a time
//     (unpack_panel_staging.h):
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
#include "kernels/unpack_panel_staging.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

// The line each column of a panel carries from one chunk to the next, and
// those of a group of panels.
template <std::size_t width>
using CarriedLines = unsigned char[Shape<width>::columns][lineBytes];
template <std::size_t width>
using GroupCarry = CarriedLines<width>[Shape<width>::groupPanels];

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
