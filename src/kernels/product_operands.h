// The operands of a product with a packed matrix, in the element type the
// BLAS computes in (float, double or their complex pairs): a host's array
// converted element by element (single to double and back, real to complex,
// separate parts interleaved), the packed matrix with its diagonal put in
// where the layout leaves it out, and panels of a few whole columns of the
// full matrix, copied from the packed columns, that the general BLAS
// products take.
#ifndef TRIPACK_PRODUCT_OPERANDS_H
#define TRIPACK_PRODUCT_OPERANDS_H

#include "kernels/packed_elements.h"
#include "kernels/packed_layout.h"

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace tripack {

// Where a host array's elements are: one part for real arrays; for complex
// ones two separate parts, or (real, imaginary) pairs in `real`.
struct OperandParts {
    const void* real;
    const void* imaginary;  // null for real arrays and for interleaved ones
    bool interleaved;
    bool doubleParts;  // each part double, else float

    // The same array from element `offset` on.
    OperandParts from(std::size_t offset) const {
        const std::size_t partBytes = doubleParts ? sizeof(double) : sizeof(float);
        const std::size_t bytes = offset * partBytes;
        const auto* first = static_cast<const unsigned char*>(real) + (interleaved ? 2 * bytes : bytes);
        const auto* second = imaginary == nullptr ? nullptr : static_cast<const unsigned char*>(imaginary) + bytes;
        return {first, second, interleaved, doubleParts};
    }
};

template <typename T>
struct PartOf {
    using type = T;
};
template <typename P>
struct PartOf<std::complex<P>> {
    using type = P;
};
template <typename T>
inline constexpr bool isComplexElement = !std::is_same_v<T, typename PartOf<T>::type>;

// Readers of element k as a T, one for each way a host holds its elements.
template <typename Part, typename T>
struct RealReader {
    const Part* real;
    T operator[](std::size_t k) const { return T(static_cast<typename PartOf<T>::type>(real[k])); }
};
template <typename Part, typename T>
struct SeparateReader {
    const Part* real;
    const Part* imaginary;
    T operator[](std::size_t k) const {
        using Out = typename PartOf<T>::type;
        return T(static_cast<Out>(real[k]), static_cast<Out>(imaginary[k]));
    }
};
template <typename Part, typename T>
struct InterleavedReader {
    const Part* pairs;
    T operator[](std::size_t k) const {
        using Out = typename PartOf<T>::type;
        return T(static_cast<Out>(pairs[2 * k]), static_cast<Out>(pairs[2 * k + 1]));
    }
};

// Elements from .. from + count - 1 of `read` into `out`: copied as bytes
// where the reader's elements are T's already.
template <typename Reader, typename T>
void readRun(const Reader& read, std::size_t from, std::size_t count, T* out) {
    for (std::size_t k = 0; k < count; ++k) out[k] = read[from + k];
}
template <typename T>
void readRun(const RealReader<T, T>& read, std::size_t from, std::size_t count, T* out) {
    if (count > 0) std::memcpy(out, read.real + from, count * sizeof(T));
}
template <typename P>
void readRun(const InterleavedReader<P, std::complex<P>>& read, std::size_t from, std::size_t count,
             std::complex<P>* out) {
    if (count > 0) std::memcpy(static_cast<void*>(out), read.pairs + 2 * from, count * sizeof(std::complex<P>));
}

template <typename T, typename Part, typename Work>
void withReaderOfParts(const OperandParts& parts, const Work& work) {
    const auto* real = static_cast<const Part*>(parts.real);
    if constexpr (isComplexElement<T>) {
        if (parts.interleaved) return work(InterleavedReader<Part, T>{real});
        if (parts.imaginary != nullptr) {
            return work(SeparateReader<Part, T>{real, static_cast<const Part*>(parts.imaginary)});
        }
    }
    work(RealReader<Part, T>{real});
}

// work(part) with a value of the type of each of `parts`'s parts.
template <typename Work>
void withPartType(const OperandParts& parts, const Work& work) {
    if (parts.doubleParts) {
        work(double{});
    } else {
        work(float{});
    }
}

// work(reader), with the reader of `parts` as T elements: a complex array
// reads as a complex T only.
template <typename T, typename Work>
void withReader(const OperandParts& parts, const Work& work) {
    if (parts.doubleParts) {
        withReaderOfParts<T, double>(parts, work);
    } else {
        withReaderOfParts<T, float>(parts, work);
    }
}

// `count` elements of `parts` as T.
template <typename T>
void convertElements(const OperandParts& parts, std::size_t count, T* out) {
    withReader<T>(parts, [&](const auto& read) {
        for (std::size_t k = 0; k < count; ++k) out[k] = read[k];
    });
}

// One packed matrix of `order` in `layout`, as T, in the same triangle with
// its diagonal: the packed source's, or `diagonal` where the layout has none.
template <typename T>
void packWithDiagonal(const OperandParts& parts, std::size_t order, Layout layout, T diagonal, T* out) {
    withReader<T>(parts, [&](const auto& read) {
        std::size_t from = 0;
        std::size_t to = 0;
        for (std::size_t column = 0; column < order; ++column) {
            const bool upper = layout.triangle == Triangle::upper;
            if (!layout.diagonal && !upper) out[to++] = diagonal;
            const std::size_t stored = storedRowEnd(column, order, layout) - storedRowBegin(column, layout);
            for (std::size_t k = 0; k < stored; ++k) out[to++] = read[from++];
            if (!layout.diagonal && upper) out[to++] = diagonal;
        }
    });
}

// The rows of a panel of columns first .. end - 1 of the full matrix that
// the packed columns hold with their diagonal block: rows 0 .. end - 1 for
// the upper layouts, first .. order - 1 for the lower ones.
struct PanelRows {
    std::size_t begin;
    std::size_t count;
};

constexpr PanelRows panelRowsOf(std::size_t first, std::size_t end, std::size_t order, Triangle triangle) {
    return triangle == Triangle::upper ? PanelRows{0, end} : PanelRows{first, order - first};
}

// Columns from .. to - 1 of the full matrix, rows rowBegin .. rowEnd - 1 of
// each, into `block`, whose first column is column `columnBegin` and whose
// leading dimension is rowEnd - rowBegin: the packed runs that fall in those
// rows, with `diagonal` on the diagonal where the layout leaves it out and
// the diagonal falls in them (with `conjugate`, its imaginary parts 0, as a
// Hermitian matrix has them). Nothing else of the block is written.
template <typename T>
void copyStoredRuns(const OperandParts& parts, std::size_t order, Layout layout, bool conjugate, T diagonal,
                    std::size_t rowBegin, std::size_t rowEnd, std::size_t columnBegin, std::size_t from, std::size_t to,
                    T* block) {
    withReader<T>(parts, [&](const auto& read) {
        for (std::size_t c = from; c < to; ++c) {
            const std::size_t storedBegin = storedRowBegin(c, layout);
            const std::size_t first = std::max(rowBegin, storedBegin);
            const std::size_t last = std::min(rowEnd, storedRowEnd(c, order, layout));
            T* column = block + (c - columnBegin) * (rowEnd - rowBegin);
            if (last > first) {
                readRun(read, storedColumnStart(c, order, layout) + (first - storedBegin), last - first,
                        column + (first - rowBegin));
            }
            if (c < rowBegin || c >= rowEnd) continue;
            T& onDiagonal = column[c - rowBegin];
            if (!layout.diagonal) onDiagonal = diagonal;
            if (conjugate) onDiagonal = T(typename PartOf<T>::type(std::real(onDiagonal)));
        }
    });
}

// Columns first .. end - 1 of the full matrix, in the rows panelRowsOf
// names, as a full block of leading dimension rows.count. copyPanelColumns
// copies the packed columns from .. to - 1 of them (copyStoredRuns);
// mirrorPanelBlock then fills the diagonal block's other triangle, with
// `conjugate` as conjugates.
template <typename T>
void copyPanelColumns(const OperandParts& parts, std::size_t order, Layout layout, bool conjugate, T diagonal,
                      std::size_t first, std::size_t end, std::size_t from, std::size_t to, T* panel) {
    const PanelRows rows = panelRowsOf(first, end, order, layout.triangle);
    copyStoredRuns(parts, order, layout, conjugate, diagonal, rows.begin, rows.begin + rows.count, first, from, to,
                   panel);
}

template <typename T>
void mirrorPanelBlock(std::size_t order, Triangle triangle, bool conjugate, std::size_t first, std::size_t end,
                      T* panel) {
    const PanelRows rows = panelRowsOf(first, end, order, triangle);
    for (std::size_t c = first; c < end; ++c) {
        for (std::size_t r = first; r < end; ++r) {
            const bool missing = triangle == Triangle::upper ? r > c : r < c;
            if (!missing) continue;
            const T mirror = panel[(r - first) * rows.count + (c - rows.begin)];
            panel[(c - first) * rows.count + (r - rows.begin)] = conjugate ? conjugated(mirror) : mirror;
        }
    }
}

// The whole panel, on the calling thread.
template <typename T>
void copyPanel(const OperandParts& parts, std::size_t order, Layout layout, bool conjugate, T diagonal,
               std::size_t first, std::size_t end, T* panel) {
    copyPanelColumns(parts, order, layout, conjugate, diagonal, first, end, first, end, panel);
    mirrorPanelBlock(order, layout.triangle, conjugate, first, end, panel);
}

// A real packed matrix read as complex elements, as the conversions to RFP
// read (kernels/packed_elements.h).
template <typename Part, typename T>
struct WidenedReader {
    const Part* real;
    T operator()(std::size_t position) const { return T(static_cast<typename PartOf<T>::type>(real[position])); }
    void prefetch(std::size_t position) const { prefetchLines(real + position); }
};

// work(reader) with a reader of `parts` as T elements for the conversions
// to RFP: complex arrays interleaved or as two parts, of either precision.
template <typename T, typename Part, typename Work>
void withElementReaderOfParts(const OperandParts& parts, const Work& work) {
    const auto* real = static_cast<const Part*>(parts.real);
    if constexpr (isComplexElement<T>) {
        if (parts.interleaved)
            return work(ContiguousReader<std::complex<Part>, T>{reinterpret_cast<const std::complex<Part>*>(real)});
        if (parts.imaginary != nullptr) {
            return work(SplitReader<Part, T>{real, static_cast<const Part*>(parts.imaginary)});
        }
        work(WidenedReader<Part, T>{real});
    } else {
        work(ContiguousReader<Part, T>{real});
    }
}

template <typename T, typename Work>
void withElementReader(const OperandParts& parts, const Work& work) {
    withPartType(parts, [&](auto part) { withElementReaderOfParts<T, decltype(part)>(parts, work); });
}

// Interleaved complex elements into separate real and imaginary parts.
template <typename P>
void separateParts(const std::complex<P>* pairs, std::size_t count, P* real, P* imaginary) {
    for (std::size_t k = 0; k < count; ++k) {
        real[k] = pairs[k].real();
        imaginary[k] = pairs[k].imag();
    }
}

}  // namespace tripack

#endif  // TRIPACK_PRODUCT_OPERANDS_H
