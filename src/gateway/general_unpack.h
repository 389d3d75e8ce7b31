// The gateway of triunpack: each column of a T-by-K array of packed vectors
// (or one 1-by-T row) into a full n-by-n page, of any numeric or logical
// class, real or complex, in the layout the options name.
#ifndef TRIPACK_GENERAL_UNPACK_H
#define TRIPACK_GENERAL_UNPACK_H

#include "gateway/conversion.h"
#include "gateway/general_logic.h"
#include "gateway/options.h"
#include "gateway/output.h"
#include "kernels/page_kernels.h"
#include "kernels/parallel_ranges.h"

#include <cstddef>
#include <cstring>

namespace tripack {

struct PackedColumns {
    std::size_t length;
    std::size_t count;
};

// A 1-by-T row is one packed vector, as distance vectors come, and so is a
// 1-by-0 row: the empty one; otherwise each column is one.
template <typename Call>
PackedColumns packedColumns(const Call& call, const ArrayFacts& facts, const Shape& shape) {
    if (shape.count > 2) {
        refuse(call, errorId::tooManyDimensions,
               formatMessage("expected a packed vector or a matrix of packed columns, got %s.",
                             describeArray(facts, shape, factsOf(facts.valueClass).name).text));
    }
    if (shape.extent[0] == 1 && shape.extent[1] != 1) return {shape.extent[1], 1};
    return {shape.extent[0], shape.extent[1]};
}

template <typename Call>
std::size_t orderOfPackedLength(const Call& call, const PackedColumns& columns, Layout layout) {
    std::size_t order = 0;
    if (!orderOfLength(columns.length, layout.diagonal, order)) {
        refuse(call, errorId::notPackedLength,
               formatMessage("expected a packed length, n(n%s1)/2 elements for some n, got %llu.",
                             layout.diagonal ? "+" : "-", printable(columns.length)));
    }
    return order;
}

// Refuses an output of `shape` where its bytes could not be counted, or the
// host could not index it even with no elements.
template <typename Call>
Shape fullShape(const Call& call, const ArrayFacts& facts, std::size_t order, std::size_t pages) {
    const Shape shape = pages == 1 ? Shape{{order, order}, 2} : Shape{{order, order, pages}, 3};
    requireOutputFits(call, facts, shape);
    return shape;
}

// The diagonal of a layout without one: the value given after "nodiag",
// converted to the output's class, or 0; an imaginary part of 0.
template <typename Call>
void fillDiagonalValue(Call& call, const ArrayFacts& output, const Options& options, unsigned char* real) {
    if (options.diagonalArgument == 0) return;
    const ArrayFacts given = call.inputFacts(options.diagonalArgument);
    const ArrayData data = call.inputData(options.diagonalArgument);
    if (!convertElement(data.real, given.valueClass, output.valueClass, real)) {
        refuse(
            call, errorId::invalidDiagonal,
            formatMessage("expected a diagonal value that converts to %s, got NaN.", factsOf(output.valueClass).name));
    }
}

// With "hermitian", the imaginary part of each diagonal element is +0, as
// LAPACK's Hermitian routines take it, so each page is Hermitian. It is the
// second half of an interleaved element, or the element of the imaginary
// part; `width` is the bytes of one part.
inline void zeroDiagonalImaginaryParts(const OutputArrays& output, bool interleaved, std::size_t width,
                                       std::size_t order, std::size_t pages) {
    auto* part = static_cast<unsigned char*>(interleaved ? output.real : output.imaginary);
    if (interleaved) part += width;
    const std::size_t stride = interleaved ? 2 * width : width;
    for (std::size_t page = 0; page < pages; ++page) {
        for (std::size_t k = 0; k < order; ++k) std::memset(part + ((page * order + k) * order + k) * stride, 0, width);
    }
}

template <typename Call>
void generalUnpackGateway(Call& call) {
    const ArrayFacts facts = requireGeneralInput(call, "a packed vector or a matrix of packed columns");
    const Options options = readOptions(call, true);
    const ArrayData input = call.inputData(0);
    const PackedColumns columns = packedColumns(call, facts, call.inputShape(0));
    const std::size_t order = orderOfPackedLength(call, columns, options.layout);
    const Shape shape = fullShape(call, facts, order, columns.count);
    alignas(16) unsigned char diagonal[16] = {};
    fillDiagonalValue(call, facts, options, diagonal);
    const OutputArrays output = createOutputOrRefuse(call, facts, shape);

    // Empty outputs need no kernel, however many empty pages they have.
    if (shape.elements() == 0) return;
    const std::size_t width = elementWidth(facts, Call::interleavesComplex);
    const unsigned threads = fillThreadCount(shape.elements() * width);
    const bool conjugate = options.hermitian && facts.complex;
    const bool separateParts = output.imaginary != nullptr;
    unpackPages(input.real, output.real, width, order, columns.count, options.layout, conjugate && !separateParts,
                diagonal, threads);
    if (separateParts) {
        const unsigned char zero[16] = {};
        unpackPages(input.imaginary, output.imaginary, width, order, columns.count, options.layout, conjugate, zero,
                    threads);
    }
    // Without the diagonal in the layout, its imaginary parts are 0 already.
    if (conjugate && options.layout.diagonal) {
        zeroDiagonalImaginaryParts(output, !separateParts, factsOf(facts.valueClass).width, order, columns.count);
    }
}

}  // namespace tripack

#endif  // TRIPACK_GENERAL_UNPACK_H
