// The operands of a product with a packed matrix, in the element type the
// BLAS computes in (float, double or their complex pairs): a host's array
// converted element by element (single to double and back, real to complex,
// separate parts interleaved), the packed matrix with its diagonal put in
// where the layout leaves it out, and the split of a packed matrix into two
// triangles and a block that the level-3 BLAS takes.
//
// The split of an order-n matrix, n1 = floor(n / 2), n2 = n - n1, into
// A = [A11 A12; A21 A22] takes n(n+1)/2 elements, as the packed form does:
//   an (n1 + 1)-by-n2 array R (leading dimension n1 + 1) whose column c
//   holds A22's upper triangle in rows 0 .. c and A11's lower triangle in
//   rows c + 1 .. n1 (A11(i, c) at R(i + 1, c)), so that R is A22 for the
//   BLAS's 'U' and R + 1 is A11 for its 'L';
//   then the off-diagonal block: A12 (n1-by-n2) for the upper layouts, A21
//   (n2-by-n1) for the lower ones, each the way the packed columns hold it.
#ifndef TRIPACK_PRODUCT_OPERANDS_H
#define TRIPACK_PRODUCT_OPERANDS_H

#include "kernels/packed_layout.h"

#include <complex>
#include <cstddef>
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

template <typename T>
T conjugated(T value) {
    if constexpr (isComplexElement<T>) {
        return std::conj(value);
    } else {
        return value;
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

// The extents of the split of a matrix of `order`.
struct SplitShape {
    std::size_t first;   // n1, the order of A11
    std::size_t second;  // n2, the order of A22
    std::size_t lead() const { return first + 1; }
    std::size_t blockOffset() const { return lead() * second; }
};

constexpr SplitShape splitShapeOf(std::size_t order) { return {order / 2, order - order / 2}; }

// The split of one packed matrix (see the top of this file), reading the
// packed columns in order. With `conjugate`, the mirror of an element is its
// conjugate: the elements moved to the other triangle are conjugated, the
// diagonal's with them, whose imaginary parts a Hermitian product ignores.
template <typename T>
void splitPacked(const OperandParts& parts, std::size_t order, Layout layout, bool conjugate, T diagonal, T* out) {
    const SplitShape split = splitShapeOf(order);
    const std::size_t n1 = split.first;
    const std::size_t lead = split.lead();
    T* triangles = out;
    T* block = out + split.blockOffset();
    const auto mirrored = [conjugate](T value) { return conjugate ? conjugated(value) : value; };
    withReader<T>(parts, [&](const auto& read) {
        std::size_t from = 0;
        for (std::size_t j = 0; j < order; ++j) {
            const std::size_t begin = storedRowBegin(j, layout);
            const std::size_t end = storedRowEnd(j, order, layout);
            if (layout.triangle == Triangle::upper && j < n1) {
                for (std::size_t i = begin; i < end; ++i) triangles[(j + 1) + i * lead] = mirrored(read[from++]);
                if (!layout.diagonal) triangles[(j + 1) + j * lead] = diagonal;
            } else if (layout.triangle == Triangle::upper) {
                const std::size_t c = j - n1;
                T* blockColumn = block + c * n1;
                T* triangleColumn = triangles + c * lead;
                for (std::size_t i = begin; i < n1; ++i) blockColumn[i] = read[from++];
                for (std::size_t i = n1; i < end; ++i) triangleColumn[i - n1] = read[from++];
                if (!layout.diagonal) triangleColumn[c] = diagonal;
            } else if (j < n1) {
                T* triangleColumn = triangles + j * lead + 1;
                T* blockColumn = block + j * split.second;
                if (!layout.diagonal) triangleColumn[j] = diagonal;
                for (std::size_t i = begin; i < n1; ++i) triangleColumn[i] = read[from++];
                for (std::size_t i = n1; i < end; ++i) blockColumn[i - n1] = read[from++];
            } else {
                const std::size_t c = j - n1;
                if (!layout.diagonal) triangles[c + c * lead] = diagonal;
                for (std::size_t i = begin; i < end; ++i) triangles[c + (i - n1) * lead] = mirrored(read[from++]);
            }
        }
    });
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
