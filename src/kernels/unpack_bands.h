// The bands of the unpack walk. A band is `columns` consecutive columns
// (one or two lines of elements), and its packed columns lie one after the
// other in the packed vector, so the walk reads a band once, as `columns`
// streams side by side, a tile of one line's rows at a time:
//   - each column's own rows (upper: above the band; lower: below it) go
//     straight from its stream to the output in whole lines: with each
//     tile that is transposed in registers, the line of each column that
//     ends in that tile (from the registers that load it, where the lines
//     start on the tiles' rows); elsewhere a run of them for each column
//     in turn once a few tiles have read them;
//   - the same rows, transposed in registers, are the mirrored rows of the
//     columns beside the tile, at the band's rows: staged in a strip per
//     column behind the line that column carries from the band before, and
//     stored from there as whole lines;
//   - the band's own diagonal block goes through a strip per band column,
//     between the rows before and after it (unpack_band_strips.h).
// Every output line is stored once, by one band: a line that lies inside
// its column whole with a non-temporal store (storeLine of the path's
// moves), a line shared with the next column with ordinary ones. A column
// starts at any offset within its line: each column's lines start `lead`
// rows before a tile's, which the unaligned loads of the straight rows and
// the strips both allow. Where every column's lines start at a tile's first
// row, the tiles in registers read no stream of the line before the band.
#ifndef TRIPACK_UNPACK_BANDS_H
#define TRIPACK_UNPACK_BANDS_H

#include "kernels/packed_layout.h"
#include "kernels/tunables.h"
#include "kernels/unpack_band_strips.h"
#include "kernels/unpack_moves.h"
#include "kernels/unpack_page.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

// The walk of one page's bands firstBand .. endBand - 1.
template <typename Moves, std::size_t width>
class BandWalk : BandStrips<Moves, width> {
public:
    static constexpr std::size_t line = Band<width>::line;
    static constexpr std::size_t columns = Band<width>::columns;
    static constexpr std::size_t rowsPerBlock = unpackBandBlockRows(width);

    explicit BandWalk(const PageWalk& page)
        : BandStrips<Moves, width>(page),
          onLines_(reinterpret_cast<std::uintptr_t>(page.full) % lineBytes == 0 &&
                   page.order * width % lineBytes == 0) {}

    void walk(std::size_t firstBand, std::size_t endBand) {
        for (std::size_t band = firstBand; band < endBand; band += unpackGroupBands) {
            walkGroup(band, std::min(band + unpackGroupBands, endBand));
        }
    }

private:
    using Strips = BandStrips<Moves, width>;
    using Strips::lead;
    using Strips::order_;
    using Strips::output;
    using Strips::page_;
    using Strips::run;
    using Strips::runs_;
    using Strips::selectBand;
    using Strips::stageColumnRows;
    using Strips::tileRows;
    using Strips::writeDiagonalBlock;
    using Strips::writeStrip;
    using typename Strips::Rows;
    using typename Strips::Signed;
    static constexpr std::size_t mirrorStripBytes = Band<width>::mirrorStrip * width;
    using MirrorStrips = unsigned char[line][mirrorStripBytes];

    // The bands of a group take their tiles a block of rows at a time, each
    // band in turn: the mirrored lines of a block go to the same output
    // pages for every band, and the streams of the columns before a band
    // were read by the band before it, rows that are still cached.
    void walkGroup(std::size_t firstBand, std::size_t endBand) {
        const std::size_t firstColumn = firstBand * columns;
        const std::size_t endColumn = std::min(endBand * columns, order_);
        if (!page_.upper()) {
            for (std::size_t first = firstColumn; first < endColumn; first += columns) {
                writeDiagonalBlock(first, selectBand(first));
            }
        }
        const std::size_t begin = page_.upper() ? 0 : tileRows(firstColumn).begin;
        const std::size_t end = page_.upper() ? tileRows(endColumn - 1 - (endColumn - 1) % columns).end : order_;
        const Group group{firstColumn, endColumn, end};
        for (std::size_t block = begin - begin % rowsPerBlock; block < end; block += rowsPerBlock) {
            for (std::size_t first = firstColumn; first < endColumn; first += columns) {
                const Rows visit = blockRows(first, block);
                if (visit.begin < visit.end) {
                    walkTiles(first, selectBand(first), tileRows(first), visit.begin, visit.end,
                              nextVisit(group, first, block));
                }
            }
        }
        if (page_.upper()) {
            for (std::size_t first = firstColumn; first < endColumn; first += columns) {
                writeDiagonalBlock(first, selectBand(first));
            }
        }
    }

    // The columns of a group's bands, and the end of their tiles' rows.
    struct Group {
        std::size_t firstColumn;
        std::size_t endColumn;
        std::size_t end;
    };
    // The rows of band `first`'s tiles within the block of rows at `block`.
    Rows blockRows(std::size_t first, std::size_t block) const {
        const Rows rows = tileRows(first);
        return Rows{std::max(block, rows.begin), std::min(block + rowsPerBlock, rows.end)};
    }
    // Where the walk of a group goes after band `first`'s rows of `block`:
    // the next band's rows of the block, or the first band's of the next.
    struct Visit {
        std::size_t first;
        Rows rows;
        bool newBlock;
    };
    Visit nextVisit(const Group& group, std::size_t first, std::size_t block) const {
        for (std::size_t next = first + columns; next < group.endColumn; next += columns) {
            const Rows rows = blockRows(next, block);
            if (rows.begin < rows.end) return Visit{next, rows, false};
        }
        const std::size_t nextBlock = block + rowsPerBlock;
        for (std::size_t next = group.firstColumn; nextBlock < group.end && next < group.endColumn; next += columns) {
            const Rows rows = blockRows(next, nextBlock);
            if (rows.begin < rows.end) return Visit{next, rows, true};
        }
        return Visit{order_, Rows{0, 0}, false};
    }

    // The tiles of rows firstRow .. endRow - 1 (whole lines from the band's
    // first tile row, but for its last) of the streams; the prefetches of
    // the last tiles reach into the visit the walk takes next.
    void walkTiles(std::size_t first, std::size_t count, Rows rows, std::size_t firstRow, std::size_t endRow,
                   const Visit& next) {
        // The lower layout's first tile of straight rows went out with the
        // diagonal block.
        const std::size_t straightFrom = page_.upper() ? rows.begin : rows.begin + line;
        const std::size_t firstStream = first > 0 ? 0 : line;
        // Each tile's strips are stored out after the next tile is staged,
        // once the stores that staged them have reached the cache.
        std::size_t staged = 0;
        bool pending = false;
        if (unpackPrefetchesNextBlock(width) && endRow < rows.end)
            prefetchNextBlock(firstStream, count, endRow, rows.end);
        // The next visit reads its band's streams, and on a new block, off
        // lines, the streams before them, which no band has read there yet;
        // the widths that prefetch their next block already have them.
        const unsigned char* nextRuns[line + columns] = {};
        const bool reachNext = !unpackPrefetchesNextBlock(width) && next.first < order_;
        const std::size_t nextCount = reachNext ? std::min(columns, order_ - next.first) : 0;
        const std::size_t nextStream = reachNext && next.newBlock && !onLines_ && next.first > 0 ? 0 : line;
        for (std::size_t j = nextStream; j < line + nextCount; ++j) nextRuns[j] = run(next.first + j - line);
        std::size_t straightDone = std::max(firstRow, straightFrom);
        std::size_t row = firstRow;
        for (; row < endRow; row += line) {
            const std::size_t tileEnd = std::min(row + line, endRow);
            const bool inRegisters = Moves::registerTiles && first > 0 && first + columns < order_ &&
                                     tileEnd - row == line && keptBefore(first, row);
            const std::size_t ahead = row + unpackPrefetchLines(width) * line;
            if (ahead < endRow) {
                // The tiles in registers on lines read no stream before the band's own.
                const std::size_t firstAhead = inRegisters && onLines_ ? line : firstStream;
                for (std::size_t j = firstAhead; j < line + count; ++j) prefetchToL1(runs_[j] + ahead * width);
            } else if (const std::size_t nextRow = next.rows.begin + (ahead - endRow); nextRow < next.rows.end) {
                for (std::size_t j = nextStream; j < line + nextCount; ++j) prefetchToL1(nextRuns[j] + nextRow * width);
            }
            // A tile in registers stores its straight lines too, but for
            // the first, whose lines off the grid start in the column before.
            const bool straightInRegisters = inRegisters && row >= straightFrom && (onLines_ || row >= line);
            if (straightInRegisters && straightDone < row) {
                writeStraightLines(first, count, straightDone, row);
                straightDone = row;
            }
            if (inRegisters) {
                writeMirrorLines(first, row, straightInRegisters);
            } else {
                stageMirrorTile(first, count, row, tileEnd, mirror_[staged]);
            }
            if (pending) writeMirrorTile(first, count, row - line, row, mirror_[1 - staged]);
            pending = !inRegisters;
            if (pending) staged = 1 - staged;
            if (straightInRegisters) {
                straightDone = tileEnd;
            } else if (tileEnd >= straightDone + unpackStraightRunBytes / width ||
                       (tileEnd == endRow && tileEnd > straightDone)) {
                writeStraightLines(first, count, straightDone, tileEnd);
                straightDone = tileEnd;
            }
        }
        if (pending) writeMirrorTile(first, count, row - line, endRow, mirror_[1 - staged]);
        if (!page_.upper() && endRow == rows.end && straightFrom < endRow) {
            // The straight lines after the last tile.
            for (std::size_t j = 0; j < count; ++j) {
                const std::size_t column = first + j;
                const unsigned char* from = runs_[line + j];
                const auto rowAt = [from](Signed r) { return from + static_cast<std::size_t>(r) * width; };
                writeColumnLines<Moves, width>(rowAt, output(column), static_cast<Signed>(row) - lead(column),
                                               static_cast<Signed>(order_), static_cast<Signed>(order_));
            }
        }
    }

    // Rows endRow .. of the streams, a block of them, into L2: the band
    // takes them after the other bands of its group, and its streams are
    // too many for the hardware to follow.
    void prefetchNextBlock(std::size_t firstStream, std::size_t count, std::size_t endRow, std::size_t rowsEnd) const {
        const std::size_t bytes = (std::min(endRow + rowsPerBlock, rowsEnd) - endRow) * width;
        for (std::size_t j = firstStream; j < line + count; ++j) {
            prefetchBytes(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(runs_[j]) + endRow * width),
                          bytes);
        }
    }

    // The lines of each band column that the tiles at rows firstRow ..
    // endRow - 1 complete, column by column while the block's rows are
    // cached: a few streams of stores at a time rather than one per column.
    void writeStraightLines(std::size_t first, std::size_t count, std::size_t firstRow, std::size_t endRow) {
        const auto order = static_cast<Signed>(order_);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t column = first + j;
            unsigned char* to = output(column);
            const unsigned char* from = runs_[line + j];
            for (std::size_t row = firstRow; row < endRow; row += line) {
                const Signed start = static_cast<Signed>(row) - lead(column);
                if (start >= 0 && start + static_cast<Signed>(line) <= order) {
                    Moves::storeLine(from + static_cast<std::size_t>(start) * width,
                                     to + static_cast<std::size_t>(start) * width);
                } else {
                    const auto rowAt = [from](Signed r) { return from + static_cast<std::size_t>(r) * width; };
                    writeColumnLines<Moves, width>(rowAt, to, start, start + 1, order);
                }
            }
        }
    }

    // Whether the columns before the band keep the rows of the tile at
    // `row`: all but the upper layout's last tile.
    bool keptBefore(std::size_t first, std::size_t row) const { return !page_.upper() || row + 2 * line <= first; }

    // A whole tile of a band before the last, transposed in registers and
    // stored: whole lines all; with `straight`, its straight lines too,
    // each the line of its column that ends in the tile.
    void writeMirrorLines(std::size_t first, std::size_t row, bool straight) {
        if constexpr (Moves::registerTiles) {
            unsigned char* to[line];
            std::size_t shifts[line];
            for (std::size_t k = 0; k < line; ++k) {
                const std::size_t column = row + k;
                const Signed start = static_cast<Signed>(first) - lead(column);
                to[k] = output(column) + static_cast<std::size_t>(start) * width;
                shifts[k] = line - static_cast<std::size_t>(lead(column));
            }
            constexpr std::size_t bandLines = unpackBandLines(width);
            unsigned char* straightTo[columns];
            std::size_t straightBack[columns];
            for (std::size_t j = 0; j < columns; ++j) {
                const auto back = static_cast<std::size_t>(lead(first + j));
                straightTo[j] = output(first + j) + (row - back) * width;
                straightBack[j] = back * width;
            }
            if (!onLines_) {
                Moves::template mirrorLines<bandLines, false>(runs_, row * width, to, shifts, page_.flip,
                                                              straight ? straightTo : nullptr, straightBack);
                return;
            }
            Moves::template mirrorLines<bandLines, true>(runs_, row * width, to, shifts, page_.flip,
                                                         straight ? straightTo : nullptr, straightBack);
        } else {
            static_cast<void>(first);
            static_cast<void>(row);
            static_cast<void>(straight);
        }
    }

    // Rows row .. tileEnd - 1 of the streams, transposed: rows first - line
    // .. first + count - 1 of the columns row .. tileEnd - 1. Where the
    // tile's rows reach the columns before the band (upper layout, last
    // tile), those columns do not keep them: the strips take those rows'
    // elements one at a time.
    void stageMirrorTile(std::size_t first, std::size_t count, std::size_t row, std::size_t tileEnd,
                         MirrorStrips& mirror) {
        constexpr std::size_t lanes = Moves::lanes;
        const std::size_t rows = tileEnd - row;
        std::size_t firstStream = first > 0 ? 0 : line;
        if (!keptBefore(first, row)) {
            for (std::size_t k = 0; k < rows; ++k) stageColumnRows(first, row + k, first - line, first, mirror[k]);
            firstStream = line;
        }
        const auto flip = Moves::flipOf(page_.flip);
        const std::size_t streams = line + count;
        const std::size_t wholeStreams = rows == line ? streams - count % lanes : firstStream;
        for (std::size_t j = firstStream; j < wholeStreams; j += lanes) {
            unsigned char* to = mirror[0] + j * width;
            for (std::size_t k = 0; k < line; k += lanes) {
                Moves::transpose(runs_ + j, (row + k) * width, to, mirrorStripBytes, flip);
                to += lanes * mirrorStripBytes;
            }
        }
        for (std::size_t j = wholeStreams; j < streams; ++j) {
            for (std::size_t k = 0; k < rows; ++k) {
                copyElement<width>(runs_[j] + (row + k) * width, mirror[k] + j * width, page_.flip);
            }
        }
    }

    // The staged rows of columns row .. tileEnd - 1, stored.
    void writeMirrorTile(std::size_t first, std::size_t count, std::size_t row, std::size_t tileEnd,
                         MirrorStrips& mirror) {
        for (std::size_t k = 0; k < tileEnd - row; ++k) writeStrip(mirror[k], first, first + count, row + k);
    }

    alignas(64) MirrorStrips mirror_[2];
    // Whether every column's lines start at a whole line of rows.
    const bool onLines_;
};

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_BANDS_H
