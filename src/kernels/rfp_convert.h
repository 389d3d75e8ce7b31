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

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstddef>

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

// Packed elements where they lie in one array, as elements of `Element`.
template <typename Source, typename Element>
struct ContiguousReader {
    const Source* data;
    Element operator()(std::size_t position) const { return convertedTo<Element>(data[position]); }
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
};

template <typename Element>
struct ContiguousWriter {
    Element* data;
    void operator()(std::size_t position, const Element& x) const { data[position] = x; }
};

template <typename Part>
struct SplitWriter {
    Part* real;
    Part* imaginary;
    void operator()(std::size_t position, const std::complex<Part>& x) const {
        real[position] = x.real();
        imaginary[position] = x.imag();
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

// RFP columns converted together, row by row, for their mirrored runs.
inline constexpr std::size_t rfpColumnGroup = 16;

inline std::size_t packedPosition(std::size_t row, std::size_t column, const RfpConversion& conversion) {
    return storedPosition(row, column, conversion.packedOrder, Layout{conversion.triangle, true});
}

// The offset of normal-form element (i, j) in the RFP array.
inline std::size_t rfpOffset(std::size_t i, std::size_t j, const RfpShape& shape, bool transposed) {
    return transposed ? j + i * shape.columns : i + j * shape.rows;
}

// Visits every element of RFP columns [begin, end) of the normal form as
// visit(rfpOffset, packedPosition, mirrored, diagonal): the stored run of a
// column at once, the mirrored runs of a group of columns row by row.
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
