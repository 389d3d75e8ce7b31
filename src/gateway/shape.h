// What the gateways know of an array before reading its elements: its class,
// storage and complexity, and its extents, with the element counts and sizes
// that follow from them.
#ifndef TRIPACK_SHAPE_H
#define TRIPACK_SHAPE_H

#include "gateway/value_classes.h"

#include <cstddef>
#include <limits>

namespace tripack {

// a * b, or the largest size_t where the product would not fit.
inline std::size_t saturatingProduct(std::size_t a, std::size_t b) {
    if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return std::numeric_limits<std::size_t>::max();
    return a * b;
}

struct ArrayFacts {
    ValueClass valueClass;
    bool sparse;
    bool complex;
};

// The bytes one element of an array moves as: interleaved complex elements
// are twice the width of their class and move as one.
inline std::size_t elementWidth(const ArrayFacts& facts, bool interleavesComplex) {
    const std::size_t width = factsOf(facts.valueClass).width;
    return facts.complex && interleavesComplex ? 2 * width : width;
}

// The extents of an array: the first `shown` of them, and the product of
// any further ones.
struct Shape {
    static constexpr int shown = 8;
    std::size_t extent[shown];
    int count;
    std::size_t furtherExtents = 1;

    std::size_t rows() const { return count > 0 ? extent[0] : 0; }
    // Trailing dimensions count as columns, as the host counts them.
    std::size_t columns() const {
        std::size_t product = furtherExtents;
        for (int k = 1; k < count && k < shown; ++k) product = saturatingProduct(product, extent[k]);
        return product;
    }
    std::size_t elements() const { return saturatingProduct(rows(), columns()); }
    // The bytes of its elements of `width` bytes, or false where a size_t
    // cannot count them.
    bool bytesFit(std::size_t width, std::size_t& bytes) const {
        bytes = width;
        bool fits = timesFits(bytes, furtherExtents) && furtherExtents != std::numeric_limits<std::size_t>::max();
        for (int k = 0; k < count && k < shown; ++k) fits = timesFits(bytes, extent[k]) && fits;
        return fits || bytes == 0;
    }
    // Whether its extents other than 0 multiply to at most `largest`: a host
    // counts them in its index type even where another extent is 0.
    bool countFits(std::size_t largest) const {
        std::size_t product = 1;
        bool fits = furtherExtents != std::numeric_limits<std::size_t>::max() &&
                    (furtherExtents == 0 || timesFits(product, furtherExtents));
        for (int k = 0; k < count && k < shown; ++k) {
            if (extent[k] != 0) fits = timesFits(product, extent[k]) && fits;
        }
        return fits && product <= largest;
    }
    static bool timesFits(std::size_t& product, std::size_t factor) {
        if (product != 0 && factor > std::numeric_limits<std::size_t>::max() / product) return false;
        product *= factor;
        return true;
    }
    void add(int k, std::size_t length) {
        if (k < shown) {
            extent[k] = length;
        } else {
            furtherExtents = saturatingProduct(furtherExtents, length);
        }
    }
};

}  // namespace tripack

#endif  // TRIPACK_SHAPE_H
