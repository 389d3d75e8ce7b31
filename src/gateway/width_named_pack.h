// The gateway of tripack32 and tripack64: an n-by-n matrix in, the T(n)-by-1
// column of its upper triangle out. A matrix with more columns than rows
// packs its leading n-by-n block; the limits keep every position within
// 32-bit arithmetic.
#ifndef TRIPACK_WIDTH_NAMED_PACK_H
#define TRIPACK_WIDTH_NAMED_PACK_H

#include "gateway/output.h"
#include "gateway/width_named_limits.h"
#include "gateway/width_named_logic.h"
#include "kernels/page_kernels.h"
#include "kernels/strided_walk.h"

#include <cstddef>
#include <cstdint>

namespace tripack {

// The order of a matrix the module can pack without reading past its data or
// leaving 32-bit arithmetic: at most maxOrder rows, and a column for each row.
template <typename Call>
std::int32_t packableOrder(const Call& call, const Shape& shape) {
    const std::size_t rows = shape.rows();
    const std::size_t columns = shape.columns();
    if (rows > static_cast<std::size_t>(maxOrder)) {
        refuse(call, errorId::orderTooLarge,
               formatMessage("expected at most %d rows, got %llu.", static_cast<int>(maxOrder), printable(rows)));
    }
    if (columns < rows) {
        refuse(call, errorId::tooFewColumns,
               formatMessage("expected a square matrix (at least as many columns as rows), "
                             "got %llu-by-%llu.",
                             printable(rows), printable(columns)));
    }
    return static_cast<std::int32_t>(rows);
}

template <typename Element, typename Call>
void widthNamedPackGateway(Call& call) {
    const ArrayFacts facts = requireWidthNamedInput<Element>(call, "a square matrix");
    const ElementRun<Element> full = realParts<Element>(call, facts);
    const std::int32_t order = packableOrder(call, call.inputShape(0));
    const auto length = static_cast<std::size_t>(packedLength(order));
    const OutputArrays output = createOutputOrRefuse(call, widthNamedOutput<Element>, Shape{{length, 1}, 2});
    auto* packed = static_cast<Element*>(output.real);
    const auto size = static_cast<std::size_t>(order);
    if (full.stride == 1) {
        packPages(full.first, packed, sizeof(Element), size, 1, Layout{}, 1);
    } else {
        packStrided(full.first, full.stride, packed, size);
    }
}

}  // namespace tripack

#endif  // TRIPACK_WIDTH_NAMED_PACK_H
