// Gateway of the packing module: an n-by-n matrix in, the T(n)-by-1 column of
// its upper triangle out. Built per precision: TRIPACK_ELEMENT_BITS (32 or
// 64) selects the element type and the module name that identifiers carry.
#include "mex.h"

#include "gateway_support.h"
#include "pack_kernel.h"

#include <cstddef>
#include <cstdint>

#ifndef TRIPACK_ELEMENT_BITS
#define TRIPACK_ELEMENT_BITS 32
#endif

namespace {

using Element = tripack::ElementOfWidth<TRIPACK_ELEMENT_BITS>;
constexpr const char* moduleName = TRIPACK_ELEMENT_BITS == 32 ? "tripack32" : "tripack64";

// The order of a matrix the module can pack without reading past its data or
// leaving 32-bit arithmetic: at most maxOrder rows, and a column for each row.
std::int32_t packableOrder(const mxArray* input) {
    const std::size_t rows = mxGetM(input);
    const std::size_t columns = mxGetN(input);
    if (rows > static_cast<std::size_t>(tripack::maxOrder)) {
        tripack::raiseFormatted(moduleName, tripack::errorId::orderTooLarge,
                                "expected at most %d rows, got %zu.",
                                static_cast<int>(tripack::maxOrder), rows);
    }
    if (columns < rows) {
        tripack::raiseFormatted(moduleName, tripack::errorId::tooFewColumns,
                                "expected a square matrix (at least as many columns as "
                                "rows), got %zu-by-%zu.",
                                rows, columns);
    }
    return static_cast<std::int32_t>(rows);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    tripack::requireOneInput(moduleName, nrhs, "a square matrix");
    tripack::requireAtMostOneOutput(moduleName, nlhs);
    const mxArray* input = prhs[0];
    tripack::requireFullArrayOf<Element>(moduleName, input);
    const std::int32_t order = packableOrder(input);

    const Element* full = tripack::elementsOf<Element>(input);
    const std::int32_t length = tripack::packedLength(order);
    plhs[0] = tripack::createOutput<Element>(moduleName, length, 1);
    tripack::packUpperTriangle(full, tripack::writableElementsOf<Element>(plhs[0]), order);
}
