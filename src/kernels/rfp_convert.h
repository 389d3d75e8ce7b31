// Conversions between the packed layouts (with the diagonal) and RFP
// (rfp_layout.h), for real and complex elements of either precision.
//
// The packed side is read through a reader and written through a writer,
// so that complex data kept as separate parts is interleaved (and split
// again) during the conversion, and a double input converts to single on
// the way. The packed order may exceed the RFP order: the RFP matrix is then
// the leading block of the packed one.
//
// In the normal form each RFP column is a run of A's upper triangle and a
// run of its lower one (rfp_layout.h). The run in the packed triangle is
// one contiguous copy; the other is the mirror, whose elements for one row
// of A lie side by side in the packed vector for neighbouring RFP columns,
// so RFP columns go in groups, row by row, to read the packed vector in
// runs. RFP columns are all of one length, so threads take equal ranges of
// them.
#ifndef TRIPACK_RFP_CONVERT_H
#define TRIPACK_RFP_CONVERT_H

#include "kernels/packed_elements.h"
#include "kernels/parallel_ranges.h"
#include "kernels/rfp_columns.h"
#include "kernels/rfp_layout.h"
#include "kernels/tunables.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tripack {

namespace kernels {

template <typename Element>
Element mirrorOf(const Element& x, const RfpConversion& conversion) {
    return conversion.conjugates ? conjugated(x) : x;
}

// The mirrored elements of a group, a block of rows at a time, through a
// tile: for one row of A they lie side by side in the packed vector, and
// for one RFP column down its rows, so the tile turns the one order into
// the other, and neither side is walked at the RFP's column stride (whose
// lines would share a cache set). fromPacked(tileIndex, packedPosition,
// diagonal) and toRfp(tileIndex, rfpOffset) move one element; for the
// conversion back, fromRfp and toPacked.
template <typename RowSide, typename ColumnSide, typename PrefetchRow>
void walkMirroredTiles(const RfpConversion& conversion, const GroupRuns& runs, std::size_t group, std::size_t rows,
                       const RowSide& rowSide, const ColumnSide& columnSide, bool rowsFirst,
                       const PrefetchRow& prefetchRow) {
    const Layout layout{conversion.triangle, true};
    for (std::size_t blockRow = runs.firstRow; blockRow < runs.lastRow; blockRow += rfpTileRows) {
        const std::size_t blockEnd = std::min(runs.lastRow, blockRow + rfpTileRows);
        const auto rowPass = [&] {
            for (std::size_t row = blockRow; row < blockEnd; ++row) {
                // A(row, column) mirrors the stored A(column, row), in packed column `row`.
                const std::size_t columnStart = storedColumnStart(row, conversion.packedOrder, layout);
                const std::size_t rowBegin = storedRowBegin(row, layout);
                if (row + rfpPrefetchRows < blockEnd) {
                    const std::size_t ahead = row + rfpPrefetchRows;
                    prefetchRow(
                        storedColumnStart(ahead, conversion.packedOrder, layout) +
                        (runs.mirrored[0].column - std::min(runs.mirrored[0].column, storedRowBegin(ahead, layout))));
                }
                for (std::size_t g = 0; g < runs.count; ++g) {
                    const RfpRun& run = runs.mirrored[g];
                    if (row < run.rowBegin || row >= run.rowBegin + run.length) continue;
                    rowSide((row - blockRow) * rfpColumnGroup + g, columnStart + (run.column - rowBegin),
                            row == run.column);
                }
            }
        };
        const auto columnPass = [&] {
            for (std::size_t g = 0; g < runs.count; ++g) {
                const RfpRun& run = runs.mirrored[g];
                const std::size_t first = std::max(blockRow, run.rowBegin);
                const std::size_t last = std::min(blockEnd, run.rowBegin + run.length);
                for (std::size_t row = first; row < last; ++row) {
                    columnSide((row - blockRow) * rfpColumnGroup + g,
                               run.rfpRow + (row - run.rowBegin) + (group + g) * rows);
                }
            }
        };
        if (rowsFirst) {
            rowPass();
            columnPass();
        } else {
            columnPass();
            rowPass();
        }
    }
}

// The normal form from the packed matrix: each group's stored runs copied,
// its mirrored runs gathered, then its contiguous block of RFP columns
// given real diagonals and checked for finiteness.
template <typename Element, typename Reader>
bool packedToNormalRfp(const Reader& read, Element* rfp, const RfpConversion& conversion, std::size_t begin,
                       std::size_t end) {
    const std::size_t rows = rfpShape(conversion.order).rows;
    Element tile[rfpTileRows * rfpColumnGroup];
    bool finite = true;
    for (std::size_t group = begin; group < end; group += rfpColumnGroup) {
        const GroupRuns runs = groupRuns(conversion, group, std::min(end - group, rfpColumnGroup));
        for (std::size_t g = 0; g < runs.count; ++g) {
            const RfpRun& run = runs.stored[g];
            Element* target = rfp + run.rfpRow + (group + g) * rows;
            const std::size_t start = packedPosition(run.rowBegin, run.column, conversion);
            if constexpr (std::is_same_v<Reader, ContiguousReader<Element, Element>>) {
                if (run.length != 0) std::memcpy(target, read.data + start, run.length * sizeof(Element));
            } else {
                for (std::size_t t = 0; t < run.length; ++t) target[t] = read(start + t);
            }
        }
        walkMirroredTiles(
            conversion, runs, group, rows,
            [&](std::size_t k, std::size_t position, bool) { tile[k] = mirrorOf(read(position), conversion); },
            [&](std::size_t k, std::size_t offset) { rfp[offset] = tile[k]; }, true,
            [&](std::size_t position) { read.prefetch(position); });
        if (conversion.realDiagonal) {
            for (std::size_t g = 0; g < runs.count; ++g) {
                for (const RfpRun* run : {&runs.stored[g], &runs.mirrored[g]}) {
                    if (!holdsDiagonal(*run)) continue;
                    Element& diagonal = rfp[run->rfpRow + (run->column - run->rowBegin) + (group + g) * rows];
                    diagonal = realDiagonal(diagonal);
                }
            }
        }
        finite = allFinite(rfp + group * rows, runs.count * rows) && finite;
    }
    return finite;
}

// The packed matrix from the normal form: the inverse of packedToNormalRfp.
template <typename Element, typename Writer>
void normalRfpToPacked(const Element* rfp, const Writer& write, const RfpConversion& conversion, std::size_t begin,
                       std::size_t end) {
    const std::size_t rows = rfpShape(conversion.order).rows;
    Element tile[rfpTileRows * rfpColumnGroup];
    for (std::size_t group = begin; group < end; group += rfpColumnGroup) {
        const GroupRuns runs = groupRuns(conversion, group, std::min(end - group, rfpColumnGroup));
        for (std::size_t g = 0; g < runs.count; ++g) {
            const RfpRun& run = runs.stored[g];
            const Element* source = rfp + run.rfpRow + (group + g) * rows;
            const std::size_t start = packedPosition(run.rowBegin, run.column, conversion);
            if constexpr (std::is_same_v<Writer, ContiguousWriter<Element>>) {
                if (run.length != 0) std::memcpy(write.data + start, source, run.length * sizeof(Element));
            } else {
                for (std::size_t t = 0; t < run.length; ++t) write(start + t, source[t]);
            }
            if (conversion.realDiagonal && holdsDiagonal(run)) {
                const std::size_t t = run.column - run.rowBegin;
                write(start + t, realDiagonal(source[t]));
            }
        }
        walkMirroredTiles(
            conversion, runs, group, rows,
            [&](std::size_t k, std::size_t position, bool diagonal) {
                const Element x = mirrorOf(tile[k], conversion);
                write(position, diagonal && conversion.realDiagonal ? realDiagonal(x) : x);
            },
            [&](std::size_t k, std::size_t offset) { tile[k] = rfp[offset]; }, false,
            [&](std::size_t position) { write.prefetch(position); });
    }
}

// Runs work(begin, end) over ranges of RFP columns, one range per thread.
template <typename Work>
void splitRfpColumns(const RfpConversion& conversion, unsigned threads, const Work& work) {
    const std::size_t columns = rfpShape(conversion.order).columns;
    const auto ranges = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, columns)));
    runRanges(ranges, [&](unsigned k) { work(columns * k / ranges, columns * (k + 1) / ranges); });
}

}  // namespace kernels

// Fills `rfp` (order (order+1)/2 elements) from the packed matrix `read`
// gives: the transposed form conjugates each element, the mirrored runs
// conjugate theirs (where the conversion `conjugates`). Returns whether every element written is finite.
template <typename Element, typename Reader>
bool packedToRfp(const Reader& read, Element* rfp, const RfpConversion& conversion, unsigned threads) {
    std::atomic<bool> finite{true};
    kernels::splitRfpColumns(conversion, threads, [&](std::size_t begin, std::size_t end) {
        if (!conversion.transposed) {
            if (!kernels::packedToNormalRfp(read, rfp, conversion, begin, end)) {
                finite.store(false, std::memory_order_relaxed);
            }
            return;
        }
        bool rangeFinite = true;
        kernels::visitRfpColumns(conversion, begin, end,
                                 [&](std::size_t offset, std::size_t position, bool mirrored, bool diagonal) {
                                     Element x = read(position);
                                     if (mirrored != conversion.transposed) x = kernels::mirrorOf(x, conversion);
                                     if (diagonal && conversion.realDiagonal) x = realDiagonal(x);
                                     rangeFinite = rangeFinite && isFinite(x);
                                     rfp[offset] = x;
                                 });
        if (!rangeFinite) finite.store(false, std::memory_order_relaxed);
    });
    return finite.load();
}

// Writes the packed matrix `write` takes from `rfp`: the inverse of
// packedToRfp. With a packed order above the RFP order, only the leading
// block's positions are written.
template <typename Element, typename Writer>
void rfpToPacked(const Element* rfp, const Writer& write, const RfpConversion& conversion, unsigned threads) {
    kernels::splitRfpColumns(conversion, threads, [&](std::size_t begin, std::size_t end) {
        if (!conversion.transposed) return kernels::normalRfpToPacked(rfp, write, conversion, begin, end);
        kernels::visitRfpColumns(conversion, begin, end,
                                 [&](std::size_t offset, std::size_t position, bool mirrored, bool diagonal) {
                                     Element x = rfp[offset];
                                     if (mirrored != conversion.transposed) x = kernels::mirrorOf(x, conversion);
                                     if (diagonal && conversion.realDiagonal) x = realDiagonal(x);
                                     write(position, x);
                                 });
    });
}

// The conversions through the readers and writers of packed_elements.h,
// compiled once, in rfp_convert.cpp: each element type read from either
// precision, complex elements interleaved or as two parts.
#define TRIPACK_RFP_READERS(X)                                                            \
    X(float, ContiguousReader<float, float>)                                              \
    X(float, ContiguousReader<double, float>)                                             \
    X(double, ContiguousReader<float, double>)                                            \
    X(double, ContiguousReader<double, double>)                                           \
    X(std::complex<float>, ContiguousReader<std::complex<float>, std::complex<float>>)    \
    X(std::complex<float>, ContiguousReader<std::complex<double>, std::complex<float>>)   \
    X(std::complex<float>, SplitReader<float, std::complex<float>>)                       \
    X(std::complex<float>, SplitReader<double, std::complex<float>>)                      \
    X(std::complex<double>, ContiguousReader<std::complex<float>, std::complex<double>>)  \
    X(std::complex<double>, ContiguousReader<std::complex<double>, std::complex<double>>) \
    X(std::complex<double>, SplitReader<float, std::complex<double>>)                     \
    X(std::complex<double>, SplitReader<double, std::complex<double>>)
#define TRIPACK_RFP_WRITERS(X)                                      \
    X(float, ContiguousWriter<float>)                               \
    X(double, ContiguousWriter<double>)                             \
    X(std::complex<float>, ContiguousWriter<std::complex<float>>)   \
    X(std::complex<double>, ContiguousWriter<std::complex<double>>) \
    X(std::complex<float>, SplitWriter<float>)                      \
    X(std::complex<double>, SplitWriter<double>)

// Declared here for every other source; rfp_convert.cpp defines them.
#ifndef TRIPACK_RFP_INSTANTIATION
#define TRIPACK_RFP_INSTANTIATION extern
#endif
#define TRIPACK_PACKED_TO_RFP(Element, ...) \
    TRIPACK_RFP_INSTANTIATION template bool packedToRfp(const __VA_ARGS__&, Element*, const RfpConversion&, unsigned);
#define TRIPACK_RFP_TO_PACKED(Element, ...)                                                                       \
    TRIPACK_RFP_INSTANTIATION template void rfpToPacked(const Element*, const __VA_ARGS__&, const RfpConversion&, \
                                                        unsigned);
TRIPACK_RFP_READERS(TRIPACK_PACKED_TO_RFP)
TRIPACK_RFP_WRITERS(TRIPACK_RFP_TO_PACKED)

}  // namespace tripack

#endif  // TRIPACK_RFP_CONVERT_H
