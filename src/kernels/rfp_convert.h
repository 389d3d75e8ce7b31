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

#include "kernels/packed_layout.h"
#include "kernels/parallel_ranges.h"
#include "kernels/rfp_layout.h"
#include "kernels/tunables.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tripack {

template <typename Element>
struct ElementTraits {
    using Real = Element;
    static constexpr bool complex = false;
};
template <typename Part>
struct ElementTraits<std::complex<Part>> {
    using Real = Part;
    static constexpr bool complex = true;
};

template <typename Element>
Element conjugated(const Element& x) {
    if constexpr (ElementTraits<Element>::complex) {
        return std::conj(x);
    } else {
        return x;
    }
}

// A Hermitian matrix's diagonal element: its real part, imaginary part +0.
template <typename Element>
Element realDiagonal(const Element& x) {
    if constexpr (ElementTraits<Element>::complex) {
        return Element(x.real(), 0);
    } else {
        return x;
    }
}

template <typename Element>
bool isFinite(const Element& x) {
    if constexpr (ElementTraits<Element>::complex) {
        return std::isfinite(x.real()) && std::isfinite(x.imag());
    } else {
        return std::isfinite(x);
    }
}

// Whether every part of `count` elements is finite: no part has every bit
// of its exponent set. Integer tests, four at a time, keep the pass at
// memory speed where the compiler does not vectorise it.
template <typename Element>
bool allFinite(const Element* data, std::size_t count) {
    using Part = typename ElementTraits<Element>::Real;
    using Bits = std::conditional_t<sizeof(Part) == 4, std::uint32_t, std::uint64_t>;
    constexpr Bits exponent = static_cast<Bits>(sizeof(Part) == 4 ? 0x7F800000ull : 0x7FF0000000000000ull);
    const std::size_t parts = count * (ElementTraits<Element>::complex ? 2 : 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto bitsAt = [bytes, exponent](std::size_t k) {
        Bits bits;
        std::memcpy(&bits, bytes + k * sizeof(Bits), sizeof bits);
        return bits & exponent;
    };
    unsigned nonFinite = 0;
    std::size_t k = 0;
    for (; k + 4 <= parts; k += 4) {
        nonFinite |= static_cast<unsigned>(bitsAt(k) == exponent) | static_cast<unsigned>(bitsAt(k + 1) == exponent) |
                     static_cast<unsigned>(bitsAt(k + 2) == exponent) |
                     static_cast<unsigned>(bitsAt(k + 3) == exponent);
    }
    for (; k < parts; ++k) nonFinite |= static_cast<unsigned>(bitsAt(k) == exponent);
    return nonFinite == 0;
}

// Element `to` of a value of another precision (or the same).
template <typename To, typename From>
To convertedTo(const From& x) {
    if constexpr (ElementTraits<To>::complex) {
        using Part = typename ElementTraits<To>::Real;
        return To(static_cast<Part>(x.real()), static_cast<Part>(x.imag()));
    } else {
        return static_cast<To>(x);
    }
}

// Asks for the two lines from `address` on ahead of their use, where the
// instruction set has a prefetch.
inline void prefetchLines(const void* address) {
#if defined(TRIPACK_HAVE_SSE2)
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
    _mm_prefetch(static_cast<const char*>(address) + 64, _MM_HINT_T0);
#else
    static_cast<void>(address);
#endif
}

// Packed elements where they lie in one array, as elements of `Element`.
template <typename Source, typename Element>
struct ContiguousReader {
    const Source* data;
    Element operator()(std::size_t position) const { return convertedTo<Element>(data[position]); }
    void prefetch(std::size_t position) const { prefetchLines(data + position); }
};

// Complex packed elements kept as two arrays of parts.
template <typename Part, typename Element>
struct SplitReader {
    const Part* real;
    const Part* imaginary;
    Element operator()(std::size_t position) const {
        using To = typename ElementTraits<Element>::Real;
        return Element(static_cast<To>(real[position]), static_cast<To>(imaginary[position]));
    }
    void prefetch(std::size_t position) const {
        prefetchLines(real + position);
        prefetchLines(imaginary + position);
    }
};

template <typename Element>
struct ContiguousWriter {
    Element* data;
    void operator()(std::size_t position, const Element& x) const { data[position] = x; }
    void prefetch(std::size_t position) const { prefetchLines(data + position); }
};

template <typename Part>
struct SplitWriter {
    Part* real;
    Part* imaginary;
    void operator()(std::size_t position, const std::complex<Part>& x) const {
        real[position] = x.real();
        imaginary[position] = x.imag();
    }
    void prefetch(std::size_t position) const {
        prefetchLines(real + position);
        prefetchLines(imaginary + position);
    }
};

// Which RFP, of which packed matrix.
struct RfpConversion {
    std::size_t order;        // of the RFP matrix
    std::size_t packedOrder;  // of the packed one, at least `order`
    Triangle triangle;        // of both
    bool transposed;          // TRANSR 'T' or 'C' rather than 'N'
    bool realDiagonal;        // the diagonal's imaginary parts written +0
};

namespace kernels {

// RFP columns converted together, and rows of their mirrored runs moved
// through a tile at a time (tunables.h).
inline constexpr std::size_t rfpColumnGroup = rfpGroupColumns;
inline constexpr std::size_t rfpTileRows = rfpMirrorTileRows;
inline constexpr std::size_t rfpPrefetchRows = rfpMirrorPrefetchRows;

inline std::size_t packedPosition(std::size_t row, std::size_t column, const RfpConversion& conversion) {
    return storedPosition(row, column, conversion.packedOrder, Layout{conversion.triangle, true});
}

// The offset of normal-form element (i, j) in the RFP array.
inline std::size_t rfpOffset(std::size_t i, std::size_t j, const RfpShape& shape, bool transposed) {
    return transposed ? j + i * shape.columns : i + j * shape.rows;
}

// Visits every element of RFP columns [begin, end) of the normal form as
// visit(rfpOffset, packedPosition, mirrored, diagonal), where rfpOffset is
// that of the form converted: the stored run of a column at once, the
// mirrored runs of a group of columns row by row. The transposed forms
// take this walk, element by element; the normal form the faster ones
// below.
template <typename Visit>
void visitRfpColumns(const RfpConversion& conversion, std::size_t begin, std::size_t end, const Visit& visit) {
    const RfpShape shape = rfpShape(conversion.order);
    const bool upperStored = conversion.triangle == Triangle::upper;
    RfpRun mirrors[rfpColumnGroup];
    for (std::size_t group = begin; group < end; group += rfpColumnGroup) {
        const std::size_t count = std::min(end - group, rfpColumnGroup);
        std::size_t firstRow = conversion.order;
        std::size_t lastRow = 0;
        for (std::size_t g = 0; g < count; ++g) {
            const std::size_t j = group + g;
            const RfpColumnRuns runs = rfpColumnRuns(conversion.order, conversion.triangle, j);
            for (const RfpRun& run : runs.run) {
                if (run.upper != upperStored) {
                    mirrors[g] = run;
                    if (run.length == 0) continue;
                    firstRow = std::min(firstRow, run.rowBegin);
                    lastRow = std::max(lastRow, run.rowBegin + run.length);
                    continue;
                }
                const std::size_t start = packedPosition(run.rowBegin, run.column, conversion);
                for (std::size_t t = 0; t < run.length; ++t) {
                    visit(rfpOffset(run.rfpRow + t, j, shape, conversion.transposed), start + t, false,
                          run.rowBegin + t == run.column);
                }
            }
        }
        for (std::size_t row = firstRow; row < lastRow; ++row) {
            for (std::size_t g = 0; g < count; ++g) {
                const RfpRun& run = mirrors[g];
                if (row < run.rowBegin || row >= run.rowBegin + run.length) continue;
                // A(row, column) mirrors the stored A(column, row).
                visit(rfpOffset(run.rfpRow + (row - run.rowBegin), group + g, shape, conversion.transposed),
                      packedPosition(run.column, row, conversion), true, row == run.column);
            }
        }
    }
}

// The runs of a group of normal-form columns: each column's stored run, a
// contiguous copy, and its mirrored run, read (or written) row by row.
struct GroupRuns {
    std::size_t count;
    RfpRun stored[rfpColumnGroup];
    RfpRun mirrored[rfpColumnGroup];
    std::size_t firstRow;  // the mirrored runs' rows, together
    std::size_t lastRow;
};

inline GroupRuns groupRuns(const RfpConversion& conversion, std::size_t group, std::size_t count) {
    GroupRuns runs{count, {}, {}, conversion.order, 0};
    const bool upperStored = conversion.triangle == Triangle::upper;
    for (std::size_t g = 0; g < count; ++g) {
        for (const RfpRun& run : rfpColumnRuns(conversion.order, conversion.triangle, group + g).run) {
            if (run.upper == upperStored) {
                runs.stored[g] = run;
            } else {
                runs.mirrored[g] = run;
                if (run.length == 0) continue;
                runs.firstRow = std::min(runs.firstRow, run.rowBegin);
                runs.lastRow = std::max(runs.lastRow, run.rowBegin + run.length);
            }
        }
    }
    return runs;
}

inline bool holdsDiagonal(const RfpRun& run) {
    return run.column >= run.rowBegin && run.column < run.rowBegin + run.length;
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
            [&](std::size_t k, std::size_t position, bool) { tile[k] = conjugated(read(position)); },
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
                const Element x = conjugated(tile[k]);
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
// conjugate theirs. Returns whether every element written is finite.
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
                                     if (mirrored != conversion.transposed) x = conjugated(x);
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
                                     if (mirrored != conversion.transposed) x = conjugated(x);
                                     if (diagonal && conversion.realDiagonal) x = realDiagonal(x);
                                     write(position, x);
                                 });
    });
}

// The order of the smallest leading block of the packed matrix `read` gives
// that holds a non-finite element (the diagonal's imaginary parts ignored),
// or 0 when none does.
template <typename Reader>
std::size_t firstNonFiniteOrder(const Reader& read, std::size_t order, Triangle triangle) {
    const Layout layout{triangle, true};
    std::size_t first = 0;
    for (std::size_t column = 0; column < order; ++column) {
        for (std::size_t row = storedRowBegin(column, layout); row < storedRowEnd(column, order, layout); ++row) {
            auto x = read(storedPosition(row, column, order, layout));
            if (row == column) x = realDiagonal(x);
            const std::size_t block = std::max(row, column) + 1;
            if (!isFinite(x) && (first == 0 || block < first)) first = block;
        }
    }
    return first;
}

// Writes 0 through `write` at every position of the packed matrix of
// `order` outside its leading block of order `block`.
template <typename Element, typename Writer>
void zeroOutsideLeadingBlock(const Writer& write, std::size_t order, std::size_t block, Triangle triangle) {
    const Layout layout{triangle, true};
    for (std::size_t column = 0; column < order; ++column) {
        for (std::size_t row = storedRowBegin(column, layout); row < storedRowEnd(column, order, layout); ++row) {
            if (row >= block || column >= block) write(storedPosition(row, column, order, layout), Element(0));
        }
    }
}

}  // namespace tripack

#endif  // TRIPACK_RFP_CONVERT_H
