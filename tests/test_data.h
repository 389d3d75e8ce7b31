// Test values and bit-pattern views shared by the unit tests.
#ifndef TRIPACK_TEST_DATA_H
#define TRIPACK_TEST_DATA_H

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace testdata {

// Chosen by size alone: four bytes give the 32-bit integer and any other size the 64-bit one, so
// the copies below need elements of four or eight bytes.
template <typename Element>
using BitsOf = std::conditional_t<sizeof(Element) == 4, std::uint32_t, std::uint64_t>;

// As integers, a NaN equals itself and the two zeros differ, neither of which holds for
// floating-point comparison.
template <typename Element>
BitsOf<Element> bitsOf(Element value) {
    BitsOf<Element> bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename Element>
std::vector<BitsOf<Element>> bitsOf(const std::vector<Element>& values) {
    std::vector<BitsOf<Element>> bits(values.size());
    // Skipped when empty, since memcpy must not be given a null pointer even for zero bytes.
    if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(Element));
    return bits;
}

// The inverse of bitsOf. Element cannot be deduced from a BitsOf argument, so callers have to name
// it, as in fromBits<float>(bits).
template <typename Element>
Element fromBits(BitsOf<Element> bits) {
    Element value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Distinct, exactly representable values, so a misplaced element shows.
template <typename Element>
std::vector<Element> distinctValues(std::int64_t count) {
    // The count must not be negative, since the cast would turn it into a huge size.
    std::vector<Element> values(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Runs 1, 1.5, 2 and so on, never zero, so an element left unwritten in a zeroed buffer
        // shows too. In float the values stay exact while i + 2 is at most 2^24.
        values[i] = static_cast<Element>(i) * Element(0.5) + Element(1);
    }
    return values;
}

// Values a copy through a floating-point register could alter: signed zeros,
// infinities, NaNs with payloads (a signalling one among them), subnormals.
template <typename Element>
std::vector<Element> specialValues() {
    // The patterns are given as integers and copied in, because arithmetic or a conversion could
    // change a NaN's payload or quiet a signalling one.
    if constexpr (sizeof(Element) == 4) {
        const std::uint32_t patterns[] = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                          0x7FC12345u, 0xFFC00001u, 0x7F800001u, 0xFFA0BEEFu, 0x00000001u,
                                          0x007FFFFFu, 0x807FFFFFu, 0x7F7FFFFFu, 0x00800000u};
        std::vector<Element> values;
        for (const auto bits : patterns) values.push_back(fromBits<Element>(bits));
        return values;
    } else {
        const std::uint64_t patterns[] = {
            0x0000000000000000u, 0x8000000000000000u, 0x7FF0000000000000u, 0xFFF0000000000000u, 0x7FF8000000000000u,
            0x7FF8000000012345u, 0xFFF8000000000001u, 0x7FF0000000000001u, 0xFFF4000DEADBEEFu,  0x0000000000000001u,
            0x000FFFFFFFFFFFFFu, 0x800FFFFFFFFFFFFFu, 0x7FEFFFFFFFFFFFFFu, 0x0010000000000000u};
        std::vector<Element> values;
        for (const auto bits : patterns) values.push_back(fromBits<Element>(bits));
        return values;
    }
}

}  // namespace testdata

#endif  // TRIPACK_TEST_DATA_H
