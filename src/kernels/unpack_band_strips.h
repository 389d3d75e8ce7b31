// What the bands of the unpack walk (unpack_bands.h) keep of their page:
// the band's shape, the streams of its packed columns and the columns
// beside it, and the strips through which go the lines that no tile
// completes whole: those at the edges of a band's rows and the band's own
// diagonal block.
#ifndef TRIPACK_UNPACK_BAND_STRIPS_H
#define TRIPACK_UNPACK_BAND_STRIPS_H

#include "kernels/packed_layout.h"
#include "kernels/tunables.h"
#include "kernels/unpack_moves.h"
#include "kernels/unpack_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tripack {
namespace pagewalk {

template <std::size_t width>
struct Band {
    static constexpr std::size_t line = lineBytes / width;
    static constexpr std::size_t columns = unpackBandLines(width) * line;
    // A mirrored column's strip: the carried line, then the band's rows.
    static constexpr std::size_t mirrorStrip = line + columns;
    // A band column's strip: the line before the diagonal block, the block,
    // and the line after it.
    static constexpr std::size_t diagonalStrip = line + columns + line;
};

// The streams and strips of one page's bands.
template <typename Moves, std::size_t width>
class BandStrips {
protected:
    static constexpr std::size_t line = Band<width>::line;
    static constexpr std::size_t columns = Band<width>::columns;
    using Signed = std::ptrdiff_t;
    static constexpr std::size_t diagonalStripBytes = Band<width>::diagonalStrip * width;

    explicit BandStrips(const PageWalk& page) : page_(page), order_(page.order) {}

    // Rows before a tile's first at which a column's lines start.
    Signed lead(std::size_t column) const {
        return static_cast<Signed>(reinterpret_cast<std::uintptr_t>(output(column)) % lineBytes / width);
    }
    unsigned char* output(std::size_t column) const { return page_.full + column * order_ * width; }
    const unsigned char* run(std::size_t column) const { return page_.rowZeroAddress(column, width); }

    // Line starts below which a strip's lines are whole, where its rows end
    // at `end`.
    Signed lineLimit(std::size_t end) const {
        return end == order_ ? static_cast<Signed>(order_) : static_cast<Signed>(end - line + 1);
    }

    // The rows of a band's tiles: upper, those above it; lower, below.
    struct Rows {
        std::size_t begin;
        std::size_t end;
    };
    Rows tileRows(std::size_t first) const {
        const std::size_t count = std::min(columns, order_ - first);
        return page_.upper() ? Rows{0, first} : Rows{first + count, order_};
    }

    // The streams of the band at `first`: the line of columns before it
    // (whose rows start each mirrored column's first line), then its own.
    std::size_t selectBand(std::size_t first) {
        const std::size_t count = std::min(columns, order_ - first);
        const std::size_t before = first > 0 ? line : 0;
        for (std::size_t j = line - before; j < line + count; ++j) runs_[j] = run(first + j - line);
        return count;
    }

    // The lines of `column` that a strip of rows first - line .. end - 1
    // completes, from the first that starts at or after `first` - line.
    void writeStrip(const unsigned char* strip, std::size_t first, std::size_t end, std::size_t column) {
        const auto rowAt = [strip, first](Signed r) {
            return strip + static_cast<std::size_t>(r - static_cast<Signed>(first) + static_cast<Signed>(line)) * width;
        };
        writeColumnLines<Moves, width>(rowAt, output(column), static_cast<Signed>(first) - lead(column), lineLimit(end),
                                       static_cast<Signed>(order_));
    }

    // Each band column through its strip: the line of rows above the block,
    // the block, and for the lower layout the first line of straight rows
    // below it.
    void writeDiagonalBlock(std::size_t first, std::size_t count) {
        const std::size_t blockEnd = first + count;
        const std::size_t end = page_.upper() ? blockEnd : std::min(blockEnd + line, order_);
        const std::size_t blockFrom = first > 0 && !page_.upper() ? first - line : first;
        transposeMirroredSquares(first, count, blockFrom);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t column = first + j;
            unsigned char* strip = diagonal_[j];
            if (first > 0 && page_.upper()) std::memcpy(strip, runs_[line + j] + (first - line) * width, lineBytes);
            stageColumnRows(first, column, blockFrom, blockEnd, strip, mirroredSquareRows(first, count, blockFrom, j));
            if (end > blockEnd) {
                std::memcpy(strip + (line + count) * width, runs_[line + j] + blockEnd * width,
                            (end - blockEnd) * width);
            }
            writeStrip(strip, first, end, column);
        }
    }

    // The diagonal block's mirrored elements, which each column's strip
    // would otherwise gather one at a time from the streams of the columns
    // that keep them, go in squares of `lanes` rows by `lanes` band columns
    // transposed in registers: every whole square, from row `from` on,
    // that lies off the kept triangle (upper: below it; lower: above it,
    // the line of rows before the band included). mirroredSquareRows gives
    // the rows of band column j that they stage.
    static constexpr std::size_t lanes = Moves::lanes;
    Rows mirroredSquareRows(std::size_t first, std::size_t count, std::size_t from, std::size_t j) const {
        const std::size_t square = j / lanes;
        if ((square + 1) * lanes > count) return Rows{0, 0};
        if (!page_.upper()) return Rows{from, first + square * lanes};
        return Rows{first + (square + 1) * lanes, first + count / lanes * lanes};
    }
    void transposeMirroredSquares(std::size_t first, std::size_t count, std::size_t from) {
        const auto flip = Moves::flipOf(page_.flip);
        for (std::size_t j = 0; j + lanes <= count; j += lanes) {
            const Rows rows = mirroredSquareRows(first, count, from, j);
            for (std::size_t row = rows.begin; row < rows.end; row += lanes) {
                Moves::transpose(runs_ + (line + row - first), (first + j) * width,
                                 diagonal_[j] + (line + row - first) * width, diagonalStripBytes, flip);
            }
        }
    }

    // Rows from .. end - 1 (first - line .. first + count - 1 at most) of
    // `column` into its strip: the rows it keeps in one run, the others
    // element by element from the streams of the columns that keep them,
    // but for rows `transposed`, staged already.
    void stageColumnRows(std::size_t first, std::size_t column, std::size_t from, std::size_t end, unsigned char* strip,
                         Rows transposed = Rows{0, 0}) const {
        const std::size_t keptBegin = std::clamp(storedRowBegin(column, page_.layout), from, end);
        const std::size_t keptEnd = std::clamp(storedRowEnd(column, order_, page_.layout), keptBegin, end);
        const auto staged = [strip, first](std::size_t row) { return strip + (line + row - first) * width; };
        std::memcpy(staged(keptBegin), run(column) + keptBegin * width, (keptEnd - keptBegin) * width);
        for (std::size_t row = from; row < end; ++row) {
            if (row >= keptBegin && row < keptEnd) continue;
            if (row >= transposed.begin && row < transposed.end) {
                row = transposed.end - 1;
                continue;
            }
            if (row == column) {
                std::memcpy(staged(row), page_.diagonalValue, width);
            } else {
                copyElement<width>(runs_[line + row - first] + column * width, staged(row), page_.flip);
            }
        }
    }

    const PageWalk page_;
    const std::size_t order_;
    const unsigned char* runs_[Band<width>::line + columns] = {};
    alignas(64) unsigned char diagonal_[columns][diagonalStripBytes];
};

}  // namespace pagewalk
}  // namespace tripack

#endif  // TRIPACK_UNPACK_BAND_STRIPS_H
