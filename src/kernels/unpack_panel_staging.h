// The staging block of the unpack walk's panels (unpack_panels.h): a
// panel's shape and place, and how a chunk of its rows is staged, the
// mirrored rows transposed from the short packed runs beside the panel, and
// stored from there as whole lines.
#ifndef TRIPACK_UNPACK_PANEL_STAGING_H
#define TRIPACK_UNPACK_PANEL_STAGING_H

#include "kernels/tunables.h"
#include "kernels/unpack_moves.h"
#include "kernels/unpack_page.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cstddef>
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

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_PANEL_STAGING_H
