// Reference walks the kernels are checked and measured against: the
// sequential walks exactly as the layout defines them, element by element
// with running counters, and plain index arithmetic through packedIndex and
// columnMajorIndex.
#ifndef TRIPACK_REFERENCE_WALKS_H
#define TRIPACK_REFERENCE_WALKS_H

#include "kernels/upper_packed_order.h"

#include <cstdint>
#include <vector>

namespace reference {

// Output element p is input element k + j * n, visited in position order.
template <typename Element>
void packBySequentialWalk(const Element* full, Element* packed, std::int32_t order) {
    std::int32_t position = 0;
    std::int32_t columnBase = 0;
    for (std::int32_t column = 0; column <= order - 1; ++column) {
        for (std::int32_t row = 0; row <= column; ++row) {
            tripack::copyElements(full + columnBase + row, packed + position, 1);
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
            tripack::copyElements(packed + position, full + columnBase + row, 1);
            tripack::copyElements(packed + position, full + mirror, 1);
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
