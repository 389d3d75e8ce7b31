// Gateway of the unpacking modules: a packed vector in, the full n-by-n
// symmetric matrix out, n taken from the vector's row count alone. Built per
// precision: TRIPACK_ELEMENT_BITS (32 or 64) selects the element type and the
// module name that identifiers carry.
#include "mex.h"

#include "gateway_support.h"
#include "unpack_kernel.h"

#include <cstddef>
#include <cstdint>

#ifndef TRIPACK_ELEMENT_BITS
#define TRIPACK_ELEMENT_BITS 32
#endif

namespace {

using Element = tripack::ElementOfWidth<TRIPACK_ELEMENT_BITS>;
constexpr const char* moduleName = TRIPACK_ELEMENT_BITS == 32 ? "triunpack32" : "triunpack64";

// The order of a packed vector the module can unpack without leaving 32-bit
// arithmetic or reading past its data: the row count must fit the order
// derivation, and the array must hold all T(n) packed elements.
std::int32_t unpackableOrder(const mxArray* input) {
    const std::size_t rows = mxGetM(input);
    if (rows > static_cast<std::size_t>(tripack::maxPackedRows)) {
        tripack::raiseFormatted(moduleName, tripack::errorId::tooManyRows,
                                "expected at most %d rows, got %zu.",
                                static_cast<int>(tripack::maxPackedRows), rows);
    }
    const std::int32_t order = tripack::orderForRowCount(static_cast<std::int32_t>(rows));
    const std::size_t needed = static_cast<std::size_t>(tripack::packedLength(order));
    const std::size_t columns = mxGetN(input);
    // Compared by division: rows * columns could wrap around.
    const bool holdsEnough = rows == 0 || columns >= (needed + rows - 1) / rows;
    if (!holdsEnough) {
        tripack::raiseFormatted(moduleName, tripack::errorId::tooFewElements,
                                "expected at least %zu elements (the packed length of order %d, "
                                "which %zu rows give), got %zu-by-%zu.",
                                needed, static_cast<int>(order), rows, rows, columns);
    }
    return order;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    tripack::requireOneInput(moduleName, nrhs, "a packed vector");
    tripack::requireAtMostOneOutput(moduleName, nlhs);
    const mxArray* input = prhs[0];
    tripack::requireFullArrayOf<Element>(moduleName, input);
    const std::int32_t order = unpackableOrder(input);

    const Element* packed = tripack::elementsOf<Element>(input);
    plhs[0] = tripack::createOutput<Element>(moduleName, order, order);
    tripack::unpackSymmetric(packed, tripack::writableElementsOf<Element>(plhs[0]), order);
}
