// The element-by-element walks that the layout defines, written plainly: each
// element is placed through packedIndex and columnMajorIndex. The kernels are
// checked against these.
#ifndef TRIPACK_REFERENCE_WALKS_H
#define TRIPACK_REFERENCE_WALKS_H

#include "packed_layout.h"

#include <cstdint>
#include <vector>

namespace reference {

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
