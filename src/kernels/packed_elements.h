// Packed elements as the conversions read and write them: complex data kept
// as one array or as separate parts, of either precision, and the checks of
// finiteness that a factorisation needs before it starts.
#ifndef TRIPACK_PACKED_ELEMENTS_H
#define TRIPACK_PACKED_ELEMENTS_H

#include "kernels/packed_layout.h"
#include "kernels/vector_support.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
    static constexpr Bits exponent = static_cast<Bits>(sizeof(Part) == 4 ? 0x7F800000ull : 0x7FF0000000000000ull);
    const std::size_t parts = count * (ElementTraits<Element>::complex ? 2 : 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto bitsAt = [bytes](std::size_t k) {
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

#endif  // TRIPACK_PACKED_ELEMENTS_H
