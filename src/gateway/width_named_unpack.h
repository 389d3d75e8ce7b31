// The gateway of triunpack32 and triunpack64: a packed vector in, the full
// n-by-n symmetric matrix out, n taken from the vector's row count alone.
// Only the first T(n) elements of the input are read, in column order.
#ifndef TRIPACK_WIDTH_NAMED_UNPACK_H
#define TRIPACK_WIDTH_NAMED_UNPACK_H

#include "gateway/output.h"
#include "gateway/width_named_limits.h"
#include "gateway/width_named_logic.h"
#include "kernels/page_kernels.h"
#include "kernels/strided_walk.h"

#include <cstddef>
#include <cstdint>

namespace tripack {

// The order of a packed vector the module can unpack without leaving 32-bit
// arithmetic or reading past its data: the row count must fit the order
// derivation, and the array must hold all T(n) packed elements.
template <typename Call>
std::int32_t unpackableOrder(const Call& call, const Shape& shape) {
    const std::size_t rows = shape.rows();
    if (rows > static_cast<std::size_t>(maxPackedRows)) {
        refuse(call, errorId::tooManyRows,
               formatMessage("expected at most %d rows, got %llu.", static_cast<int>(maxPackedRows), printable(rows)));
    }
    const std::int32_t order = orderForRowCount(static_cast<std::int32_t>(rows));
    const auto needed = static_cast<std::size_t>(packedLength(order));
    const std::size_t columns = shape.columns();
    // Compared by division: rows * columns could wrap around.
    const bool holdsEnough = rows == 0 || columns >= (needed + rows - 1) / rows;
    if (!holdsEnough) {
        refuse(call, errorId::tooFewElements,
               formatMessage("expected at least %llu element%s (the packed length of order %d, "
                             "which %llu row%s give%s), got %llu-by-%llu.",
                             printable(needed), plural(needed), static_cast<int>(order), printable(rows), plural(rows),
                             rows == 1 ? "s" : "", printable(rows), printable(columns)));
    }
    return order;
}

template <typename Element, typename Call>
void widthNamedUnpackGateway(Call& call) {
    const ArrayFacts facts = requireWidthNamedInput<Element>(call, "a packed vector");
    const ElementRun<Element> packed = realParts<Element>(call, facts);
    const std::int32_t order = unpackableOrder(call, call.inputShape(0));
    const auto size = static_cast<std::size_t>(order);
    const OutputArrays output = createOutputOrRefuse(call, widthNamedOutput<Element>, Shape{{size, size}, 2});
    auto* full = static_cast<Element*>(output.real);
    if (packed.stride == 1) {
        unpackPages(packed.first, full, sizeof(Element), size, 1, Layout{}, false, nullptr, 1);
    } else {
        unpackStrided(packed.first, packed.stride, full, size);
    }
}

}  // namespace tripack

#endif  // TRIPACK_WIDTH_NAMED_UNPACK_H
