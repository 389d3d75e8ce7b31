// Reference walks the kernels are checked and measured against: the
// sequential walks exactly as the layout defines them, element by element
// with running counters, and plain index arithmetic through packedIndex and
// columnMajorIndex.
#ifndef TRIPACK_REFERENCE_WALKS_H
#define TRIPACK_REFERENCE_WALKS_H

#include "gateway/width_named_limits.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace reference {

// One element's bit pattern, moved through memcpy as the kernels move it:
// never through a floating-point register, where an x87 load would quiet a
// signalling NaN.
template <typename Element>
void copyElementBits(const Element* from, Element* to) {
    std::memcpy(to, from, sizeof(Element));
}

// Output element p is input element k + j * n, visited in position order.
template <typename Element>
void packBySequentialWalk(const Element* full, Element* packed, std::int32_t order) {
    std::int32_t position = 0;
    std::int32_t columnBase = 0;
    for (std::int32_t column = 0; column <= order - 1; ++column) {
        for (std::int32_t row = 0; row <= column; ++row) {
            copyElementBits(full + columnBase + row, packed + position);
            ++position;
        }
        columnBase += order;
    }
}

// Each packed element is stored to (k, j) and then to its mirror (j, k).
template <typename Element>
void unpackBySequentialWalk(const Element* packed, Element* full, std::int32_t order) {
    std::int32_t position = 0;
    std::int32_t columnBase = 0;
    for (std::int32_t column = 0; column <= order - 1; ++column) {
        std::int32_t mirror = column;
        for (std::int32_t row = 0; row <= column; ++row) {
            copyElementBits(packed + position, full + columnBase + row);
            copyElementBits(packed + position, full + mirror);
            ++position;
            mirror += order;
        }
        columnBase += order;
    }
}

template <typename Element>
std::vector<Element> packByWalk(const std::vector<Element>& full, std::int32_t order) {
    std::vector<Element> packed(static_cast<std::size_t>(tripack::packedLength(order)));
    for (std::int32_t column = 0; column < order; ++column) {
        for (std::int32_t row = 0; row <= column; ++row) {
            packed[static_cast<std::size_t>(tripack::packedIndex(row, column))] =
                full[static_cast<std::size_t>(tripack::columnMajorIndex(row, column, order))];
        }
    }
    return packed;
}

template <typename Element>
std::vector<Element> unpackByWalk(const std::vector<Element>& packed, std::int32_t order) {
    std::vector<Element> full(static_cast<std::size_t>(order) * static_cast<std::size_t>(order));
    for (std::int32_t column = 0; column < order; ++column) {
        for (std::int32_t row = 0; row < order; ++row) {
            full[static_cast<std::size_t>(tripack::columnMajorIndex(row, column, order))] =
                packed[static_cast<std::size_t>(tripack::packedIndex(row, column))];
        }
    }
    return full;
}

}  // namespace reference

#endif  // TRIPACK_REFERENCE_WALKS_H
