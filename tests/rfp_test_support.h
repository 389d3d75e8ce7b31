// What the RFP conversion tests share: test values, bytes, and the forms
// of RFP named as LAPACK names them.
#ifndef TRIPACK_RFP_TEST_SUPPORT_H
#define TRIPACK_RFP_TEST_SUPPORT_H

#include "kernels/rfp_convert.h"

#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rfptest {

// Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
// cast would.
inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One of n and n + 1 is even, so the division is exact: order 41 gives 861. Packed and RFP storage
// both hold this many elements.
inline std::size_t triangular(std::size_t n) { return n * (n + 1) / 2; }

// Distinct values with distinct bits in every part, signed zeros among them.
template <typename Element>
std::vector<Element> distinctElements(std::size_t count, unsigned seed) {
    using Part = typename tripack::ElementTraits<Element>::Real;
    std::vector<Element> values(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Consecutive i go to the real and imaginary parts, so swapped parts show. With seed 1,
        // element 1 has i = 3, which gives -0.0, and i = 4, which gives -2.
        const auto part = [&](unsigned offset) {
            const std::size_t i = k * 2 + offset + seed;
            return i % 7 == 3 ? Part(-0.0) : static_cast<Part>(i) * Part(0.25) - Part(3);
        };
        if constexpr (tripack::ElementTraits<Element>::complex) {
            values[k] = Element(part(0), part(1));
        } else {
            values[k] = part(0);
        }
    }
    return values;
}

template <typename Element>
std::vector<unsigned char> bytesOf(const std::vector<Element>& values) {
    std::vector<unsigned char> bytes(values.size() * sizeof(Element));
    // The data pointer of an empty vector may be null, which memcpy does not accept even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

struct Form {
    tripack::Triangle triangle;
    bool transposed;
    char uplo() const { return triangle == tripack::Triangle::upper ? 'U' : 'L'; }
    template <typename Element>
    char transr() const {
        // The complex LAPACK routines accept N or C and the real ones N or T, so the letter for a
        // transposed form depends on the element type.
        if (!transposed) return 'N';
        return tripack::ElementTraits<Element>::complex ? 'C' : 'T';
    }
};

const Form everyForm[] = {{tripack::Triangle::upper, false},
                          {tripack::Triangle::lower, false},
                          {tripack::Triangle::upper, true},
                          {tripack::Triangle::lower, true}};

// Built from the same form that supplies LAPACK's letters, so both sides of a comparison are asked
// for the same triangle and orientation.
inline tripack::RfpConversion conversionOf(const Form& form, std::size_t n) {
    return {n, n, form.triangle, form.transposed, false};
}

}  // namespace rfptest

#endif  // TRIPACK_RFP_TEST_SUPPORT_H
