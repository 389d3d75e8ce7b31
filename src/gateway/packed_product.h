// The gateway of trimtimes: Y = A X for packed symmetric (or Hermitian)
// matrices A, T-by-K (or one 1-by-T row), in the layout the options name,
// and full X, n-by-m-by-K, each single or double, real or complex. Y is
// single where either operand is, complex where either is; one page of
// either operand serves every page of the other.
#ifndef TRIPACK_PACKED_PRODUCT_GATEWAY_H
#define TRIPACK_PACKED_PRODUCT_GATEWAY_H

#include "gateway/factor_logic.h"
#include "gateway/general_unpack.h"
#include "gateway/options.h"
#include "gateway/output.h"
#include "gateway/product_checks.h"
#include "kernels/packed_product_columns.h"
#include "kernels/parallel_ranges.h"
#include "kernels/product_blocks.h"
#include "kernels/product_operands.h"
#include "kernels/tunables.h"
#include "lapack/block_product.h"
#include "lapack/panel_product.h"

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace tripack {

inline OperandParts partsOf(const ArrayData& data, const ArrayFacts& facts, bool interleavesComplex) {
    return {data.real, data.imaginary, facts.complex && interleavesComplex,
            facts.valueClass == ValueClass::doubleClass};
}

// The operand as the BLAS takes it: of the result's class and complexity,
// complex parts interleaved.
inline bool takenAsItIs(const ArrayFacts& operand, const ArrayFacts& result, bool interleavesComplex) {
    return operand.valueClass == result.valueClass && operand.complex == result.complex &&
           (!operand.complex || interleavesComplex);
}

// Uninitialised room for `count` elements of T, or none; large rooms are
// advised huge pages, as each call's conversion writes all of them afresh.
template <typename T>
struct ProductRoom {
    std::unique_ptr<typename PartOf<T>::type[]> parts;
    T* elements() const { return reinterpret_cast<T*>(parts.get()); }
    bool reserve(std::size_t count) {
        const std::size_t perElement = isComplexElement<T> ? 2 : 1;
        parts.reset(new (std::nothrow) typename PartOf<T>::type[count * perElement]);
        if (parts != nullptr) adviseHugePages(parts.get(), count * sizeof(T));
        return parts != nullptr;
    }
};

// How A X is computed: by the project's threads reading the packed vector
// once (kernels/packed_product_columns.h); through panels of A and the
// BLAS's general products (lapack/panel_product.h); or A copied once into
// blocks, then the BLAS's products with their triangles and rectangles
// (lapack/block_product.h).
enum class ProductRoute { ownColumns, panels, blocks };

struct ProductPlan {
    ProductExtents extents;
    lapack::ProductForm form;
    ProductRoute route;
    bool packedAsItIs;  // from the packed form, the packed operand needs no copy
    bool fullAsItIs;    // nor does X
    bool outputInterleaved;
};

// The diagonal's value given after "nodiag" (0 if none), as the packed
// operand's class holds it, in the BLAS's type.
template <typename T>
T diagonalAs(const unsigned char* value, ValueClass packedClass) {
    using Part = typename PartOf<T>::type;
    if (packedClass == ValueClass::doubleClass) {
        double element;
        std::memcpy(&element, value, sizeof element);
        return T(static_cast<Part>(element));
    }
    float element;
    std::memcpy(&element, value, sizeof element);
    return T(static_cast<Part>(element));
}

template <typename T, typename Call>
void multiplyAs(Call& call, const ProductPlan& plan, const ArrayFacts& result, const OperandParts& packed,
                const OperandParts& full, T diagonal, const Shape& outputShape) {
    const ProductExtents& e = plan.extents;
    const std::size_t n = e.order;
    const std::size_t page = n * e.columns;
    std::size_t packedLength = 0;
    layoutLength(n, plan.form.layout.diagonal, packedLength);
    std::size_t lengthWithDiagonal = 0;
    layoutLength(n, true, lengthWithDiagonal);
    // Threads take packed matrices as large as a threaded fill.
    const unsigned threads = fillThreadCount(lengthWithDiagonal * sizeof(T));
    const std::size_t panelWidth = std::min(n, threads > 1 ? productThreadedPanelColumns : productPanelColumns);
    const ProductBlocks blocks = plan.route == ProductRoute::blocks
                                     ? productBlocksOf(n, plan.form.layout.triangle, productBlockRoom(sizeof(T)))
                                     : ProductBlocks{};
    std::size_t operandLength = 0;
    if (plan.route == ProductRoute::panels) {
        operandLength = n * panelWidth;
    } else if (plan.route == ProductRoute::blocks) {
        operandLength = blocks.largest;
    } else if (!plan.packedAsItIs) {
        operandLength = lengthWithDiagonal;
    }
    // One packed matrix serves every page of X at once, in as many columns as
    // one BLAS call counts.
    const std::size_t pagesPerCall =
        e.packedPages == 1 ? std::max<std::size_t>(1, lapack::largestBlasElements() / std::max<std::size_t>(page, 1))
                           : 1;
    const std::size_t sumsLength =
        plan.route == ProductRoute::ownColumns
            ? columnsTimesScratch(n, plan.form.layout.triangle, e.columns * std::min(pagesPerCall, e.pages()), threads)
            : 0;

    ProductRoom<T> operand, fullCopy, product, sums;
    const bool room = operand.reserve(operandLength) && (plan.fullAsItIs || fullCopy.reserve(page * e.fullPages)) &&
                      (plan.outputInterleaved || product.reserve(page * e.pages())) && sums.reserve(sumsLength);
    if (!room) {
        refuse(call, errorId::outOfMemory,
               formatMessage("expected room for the operands converted for the product, %llu elements, but the "
                             "host could not allocate it.",
                             printable(operandLength + page * (e.fullPages + e.pages()) + sumsLength)));
    }
    const OutputArrays output = createOutputOrRefuse(call, result, outputShape);
    if (outputShape.elements() == 0) return;

    const T* x = static_cast<const T*>(full.real);
    if (!plan.fullAsItIs) {
        convertElements<T>(full, page * e.fullPages, fullCopy.elements());
        x = fullCopy.elements();
    }
    T* y = plan.outputInterleaved ? static_cast<T*>(output.real) : product.elements();
    for (std::size_t first = 0; first < e.pages(); first += pagesPerCall) {
        const std::size_t pages = std::min(pagesPerCall, e.pages() - first);
        const OperandParts source = packed.from((e.packedPages == 1 ? 0 : first) * packedLength);
        const T* xPage = x + (e.fullPages == 1 ? 0 : first) * page;
        T* yPage = y + first * page;
        const bool newMatrix = first == 0 || e.packedPages != 1;
        switch (plan.route) {
            case ProductRoute::panels:
                lapack::panelTimes<T>(plan.form, source, diagonal, panelWidth, threads, xPage, e.columns * pages, yPage,
                                      operand.elements());
                break;
            case ProductRoute::blocks:
                lapack::blocksTimes<T>(plan.form, blocks, source, diagonal, conversionThreads<T>(lengthWithDiagonal),
                                       xPage, e.columns * pages, yPage, operand.elements());
                break;
            case ProductRoute::ownColumns: {
                const T* a = static_cast<const T*>(source.real);
                if (!plan.packedAsItIs) {
                    if (newMatrix) packWithDiagonal<T>(source, n, plan.form.layout, diagonal, operand.elements());
                    a = operand.elements();
                }
                columnsTimes<T>(a, n, plan.form.layout.triangle, plan.form.hermitian && isComplexElement<T>, xPage,
                                e.columns * pages, yPage, threads, sums.elements());
                break;
            }
        }
    }
    if constexpr (isComplexElement<T>) {
        if (!plan.outputInterleaved) {
            using Part = typename PartOf<T>::type;
            separateParts(y, page * e.pages(), static_cast<Part*>(output.real), static_cast<Part*>(output.imaginary));
        }
    }
}

// The route for `columns` columns of X per packed matrix of `length`
// elements with its diagonal, of `elementBytes` each in the product's type:
// a few columns by the project's own product; more through blocks where
// the matrix is as large as a threaded fill, else through panels, whose
// copies stay in cache.
inline ProductRoute productRoute(std::size_t columns, std::size_t length, std::size_t elementBytes) {
    if (columns < productPanelFromColumns) return ProductRoute::ownColumns;
    const bool threaded = fillThreadCount(saturatingProduct(length, elementBytes)) > 1;
    return threaded ? ProductRoute::blocks : ProductRoute::panels;
}

template <typename Call>
void packedProductGateway(Call& call) {
    requireProductCounts(call);
    const ArrayFacts packedFacts = requireProductOperand(call, 0, "packed matrix");
    const ArrayFacts fullFacts = requireProductOperand(call, 1, "X");
    const Options options = readOptions(call, true, 2);
    const ArrayData packedData = call.inputData(0);
    const ArrayData fullData = call.inputData(1);
    const Shape packedShape = call.inputShape(0);
    const Shape fullShape = call.inputShape(1);
    const ProductExtents extents = productExtents(call, packedFacts, packedShape, fullFacts, fullShape, options.layout);
    const ArrayFacts result = productFacts(packedFacts, fullFacts);
    const Shape outputShape = extents.pages() == 1 ? Shape{{extents.order, extents.columns}, 2}
                                                   : Shape{{extents.order, extents.columns, extents.pages()}, 3};
    requireOutputFits(call, result, outputShape);
    alignas(16) unsigned char diagonal[16] = {};
    fillDiagonalValue(call, packedFacts, options, diagonal);

    constexpr bool interleaved = Call::interleavesComplex;
    const std::size_t columnsPerCall = extents.packedPages == 1 ? extents.columns * extents.fullPages : extents.columns;
    // Real A is Hermitian as much as symmetric; the host's Hermitian products
    // are its fast ones.
    const bool hermitian = options.hermitian || !packedFacts.complex;
    const lapack::ProductForm form{extents.order, options.layout, hermitian};
    // A few columns by the project's threads, which read the packed vector
    // once, at memory speed, where the BLAS's packed products take one
    // column at a time, some on one thread (?spmv, and ?hpmv where the BLAS
    // has one thread) or none (complex symmetric); more through panels.
    std::size_t lengthWithDiagonal = 0;
    layoutLength(extents.order, true, lengthWithDiagonal);
    const std::size_t elementBytes = (result.valueClass == ValueClass::singleClass ? 4 : 8) * (result.complex ? 2 : 1);
    const ProductRoute route = productRoute(columnsPerCall, lengthWithDiagonal, elementBytes);
    const bool packedAsItIs =
        route == ProductRoute::ownColumns && options.layout.diagonal && takenAsItIs(packedFacts, result, interleaved);
    const ProductPlan plan{extents,
                           form,
                           route,
                           packedAsItIs,
                           takenAsItIs(fullFacts, result, interleaved),
                           !result.complex || interleaved};
    const OperandParts packed = partsOf(packedData, packedFacts, interleaved);
    const OperandParts full = partsOf(fullData, fullFacts, interleaved);
    const auto multiply = [&](auto element) {
        using T = decltype(element);
        multiplyAs<T>(call, plan, result, packed, full, diagonalAs<T>(diagonal, packedFacts.valueClass), outputShape);
    };
    const bool single = result.valueClass == ValueClass::singleClass;
    if (result.complex) {
        single ? multiply(std::complex<float>{}) : multiply(std::complex<double>{});
    } else {
        single ? multiply(float{}) : multiply(double{});
    }
}

}  // namespace tripack

#endif  // TRIPACK_PACKED_PRODUCT_GATEWAY_H
