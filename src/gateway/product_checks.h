// The checks of trimtimes's operands before anything is read: the counts
// of inputs and outputs, each operand's class, the packed matrices' order
// and X's extents against it and against the BLAS's integer; then the
// result's class.
#ifndef TRIPACK_PRODUCT_CHECKS_H
#define TRIPACK_PRODUCT_CHECKS_H

#include "gateway/factor_logic.h"
#include "gateway/general_unpack.h"
#include "gateway/options.h"
#include "lapack/panel_product.h"

#include <cstddef>

namespace tripack {

// The product's later steps depend on this gate: productFacts gives a double result whenever
// neither operand is single, so another numeric class let through here would be computed as
// double.
inline bool isProductClass(ValueClass valueClass) {
    return valueClass == ValueClass::singleClass || valueClass == ValueClass::doubleClass;
}

// Operand k: full, single or double.
template <typename Call>
ArrayFacts requireProductOperand(const Call& call, int k, const char* name) {
    const ArrayFacts facts = call.inputFacts(k);
    // Storage is tested before class, so a sparse operand of a class the product doesn't take is
    // still refused as sparse.
    if (facts.sparse) {
        refuse(call, errorId::sparseInput,
               formatMessage("expected a full %s, got %s.", name, describeSparse(call, k, facts).text));
    }
    if (!isProductClass(facts.valueClass)) {
        const ClassNameText className = classNameOf(call, k, facts);
        refuse(call, errorId::invalidClass,
               formatMessage("expected %s of class single or double, got %s %s array.", name,
                             articleFor(className.text), className.text));
    }
    return facts;
}

template <typename Call>
void requireProductCounts(const Call& call) {
    // There is no upper limit here, as inputs from the third on are options for readOptions to
    // judge. The gateway calls this first, before it asks for the facts of inputs 0 and 1.
    if (call.inputCount() < 2) {
        refuse(call, errorId::notEnoughInputs,
               formatMessage("expected at least 2 inputs (packed matrices and a full matrix), got %d.",
                             call.inputCount()));
    }
    if (call.outputCount() > 1) {
        refuse(call, errorId::tooManyOutputs, formatMessage("expected at most 1 output, got %d.", call.outputCount()));
    }
}

// What the product multiplies: n, m, and the pages of each operand and of Y.
struct ProductExtents {
    std::size_t order;
    std::size_t columns;
    std::size_t packedPages;
    std::size_t fullPages;
    // Relies on productExtents having refused unequal page counts unless one of them is 1: 1 and 5
    // give 5, 5 and 1 give 5, and 1 and 0 give 0, an empty result.
    std::size_t pages() const { return packedPages == 1 ? fullPages : packedPages; }
};

template <typename Call>
ProductExtents productExtents(const Call& call, const ArrayFacts& packedFacts, const Shape& packedShape,
                              const ArrayFacts& fullFacts, const Shape& fullShape, Layout layout) {
    const PackedColumns packed = packedColumns(call, packedFacts, packedShape);
    // The layout has to be known first: a packed length of 6 means order 3 with the diagonal
    // stored, but order 4 without it.
    const std::size_t order = orderOfPackedLength(call, packed, layout);
    // The class table's name is enough, without the host's that classNameOf falls back on, since
    // requireProductOperand has left only single and double.
    const ArrayText given = describeArray(fullFacts, fullShape, factsOf(fullFacts.valueClass).name);
    if (fullShape.count > 3) {
        refuse(call, errorId::tooManyDimensions,
               formatMessage("expected X of at most 3 dimensions, n-by-m-by-K, got %s.", given.text));
    }
    if (fullShape.rows() != order) {
        refuse(call, errorId::sizeMismatch,
               formatMessage("expected X with %llu rows, the order of the packed matrices, got %s.", printable(order),
                             given.text));
    }
    // A matrix X has no third extent to read, so it counts as one page.
    const std::size_t fullPages = fullShape.count == 3 ? fullShape.extent[2] : 1;
    // Three packed matrices go with 3 pages of X or 1, and one packed matrix with any number; 3
    // against 2 is refused.
    if (packed.count != fullPages && packed.count != 1 && fullPages != 1) {
        refuse(call, errorId::sizeMismatch,
               formatMessage("expected X of 1 page or as many as the %llu packed matrices, got %s.",
                             printable(packed.count), given.text));
    }
    const std::size_t columns = fullShape.extent[1];
    if (order > lapack::largestPackedOrder()) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected an order of at most %llu, whose packed length the BLAS's integer counts, "
                             "got %llu.",
                             printable(lapack::largestPackedOrder()), printable(order)));
    }
    // The product saturates, so one too large for a size_t is refused instead of wrapping to a
    // small number. Passing also means that at least one whole page fits a BLAS call, which
    // multiplyAs needs when it works out its pages per call.
    if (saturatingProduct(order, columns) > lapack::largestBlasElements()) {
        refuse(call, errorId::tooLarge,
               formatMessage("expected pages of X of at most %llu elements, what the BLAS's integer counts, got %s.",
                             printable(lapack::largestBlasElements()), given.text));
    }
    return {order, columns, packed.count, fullPages};
}

// The result's class: single where either operand is; complex where either is.
inline ArrayFacts productFacts(const ArrayFacts& packed, const ArrayFacts& full) {
    // Class and complexity are settled separately: a real single operand with a complex double one
    // gives complex single.
    const bool single = packed.valueClass == ValueClass::singleClass || full.valueClass == ValueClass::singleClass;
    return {single ? ValueClass::singleClass : ValueClass::doubleClass, false, packed.complex || full.complex};
}

}  // namespace tripack

#endif  // TRIPACK_PRODUCT_CHECKS_H
